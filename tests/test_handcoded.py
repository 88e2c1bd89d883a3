"""The benchmark's hand-written coder of the logon answer agrees with the walker.

`make bench` sets the walker beside bench/handcoded, a decoder and an encoder written for
the one answer it times (netr_LogonSamLogonEx out, validation level 3). The comparison
is only fair while both do the same work, so: on every message below, both accept it with
the same values and pack the same bytes again, or both refuse it with the same code.
"""
import pathlib
import struct
import sys

import pytest

import kelta
from kelta.dcerpc import netlogon
from vectors import build, cases

# The coder is built beside the package, in the build folder's bench/.
sys.path.insert(0, str(pathlib.Path(kelta.__file__).resolve().parents[2] / "bench"))
import handcoded  # noqa: E402

(CASE,) = cases(lambda c: c["name"] == "netr_LogonSamLogonEx out level 3")
ANSWER = bytes.fromhex(CASE["ndr"])
TEMPLATE = {k: v for k, v in CASE["values"].items() if k not in ("@", "in_validation_level")}


def plain(value):
    """The vector's values in the coder's shape: no type names, SIDs as their text."""
    if isinstance(value, list):
        return [plain(v) for v in value]
    if not isinstance(value, dict):
        return value
    if value.get("@") == "security.dom_sid":
        return value["text"]
    return {k: plain(v) for k, v in value.items() if k != "@"}


def read(obj, template):
    """Every value of a walker record at the names of the vector's values."""
    if obj is None:
        return None
    if isinstance(template, list):
        return [read(x, template[0]) for x in obj]
    if not isinstance(template, dict):
        return obj[0] if isinstance(obj, tuple) else obj  # a status reads as (code, text)
    if template.get("@") == "security.dom_sid":
        return str(obj)
    return {k: read(getattr(obj, k), v) for k, v in template.items() if k != "@"}


def walker(blob):
    """The record the walker unpacks, or the code it refuses with."""
    record = netlogon.netr_LogonSamLogonEx()
    record.in_validation_level = 3
    try:
        record.__ndr_unpack_out__(blob)
    except RuntimeError as e:
        return None, e.args[0]
    return record, None


def hand(blob):
    try:
        return handcoded.Answer(blob), None
    except RuntimeError as e:
        return None, e.args[0]


def agree(blob):
    """Both accept with the same values and bytes, or both refuse with the same code."""
    record, walker_code = walker(blob)
    answer, hand_code = hand(blob)
    assert hand_code == walker_code
    if record is not None:
        assert answer.values() == read(record, TEMPLATE)
        assert answer.pack() == record.__ndr_pack_out__()
    return answer


def test_the_answer_of_the_benchmark():
    answer = agree(ANSWER)
    assert answer.values() == plain(TEMPLATE)
    assert answer.pack() == ANSWER
    # The validation, the two other outputs, 8 texts, the groups, 2 SIDs and the SID list.
    assert answer.targets() == 16


def put(fmt, offset, value, blob=ANSWER, was=None):
    """blob with `value` packed at `offset`, after checking what stood there."""
    out = bytearray(blob)
    if was is not None:
        assert struct.unpack_from(fmt, out, offset)[0] == was, "the fixture's layout moved"
    struct.pack_into(fmt, out, offset, value)
    return bytes(out)


# Offsets into the answer: the base part starts at 8, its texts at 212 (the account name's
# maximum, offset and count words, then its four units).
ACCOUNT_TEXT, GROUP_COUNT, SIDCOUNT = 212, 116, 204
GROUP_WORD = ANSWER.index(struct.pack("<III", 3, 417187805, 1113566048))
DOMAIN_SID = ANSWER.index(bytes.fromhex("05000000010500000000000515000000"))
SID_WORD = ANSWER.index(struct.pack("<I", 1), DOMAIN_SID + 28)

REFUSED = {
    "offset not 0": put("<I", ACCOUNT_TEXT + 4, 1, was=0),
    "count above maximum": put("<I", ACCOUNT_TEXT, 3, was=4),
    "count against length": put("<I", ACCOUNT_TEXT + 8, 3, put("<I", ACCOUNT_TEXT, 3)),
    "lone low surrogate": put("<H", ACCOUNT_TEXT + 12, 0xDC00, was=ord("W")),
    "high surrogate last": put("<H", ACCOUNT_TEXT + 18, 0xD800, was=ord("7")),
    "high surrogate then a letter": put("<H", ACCOUNT_TEXT + 12, 0xD801),
    "groups against count member": put("<I", GROUP_COUNT, 4, was=3),
    "groups beyond the bytes": put("<I", GROUP_WORD, 1 << 28, put("<I", GROUP_COUNT, 1 << 28)),
    "sids against count member": put("<I", SIDCOUNT, 2, was=1),
    "sids beyond the bytes": put("<I", SID_WORD, 1 << 20, put("<I", SIDCOUNT, 1 << 20)),
    "SID count word above 15": put("<I", DOMAIN_SID, 16, was=5),
    "SID sub-authorities above 15": put("<B", DOMAIN_SID + 5, 16, was=5),
    "SID count against its word": put("<B", DOMAIN_SID + 5, 4),
    "a byte left over": ANSWER + b"\0",
}

ACCEPTED = {
    "any referent id": put("<I", 4, 0xDEADBEEF, was=0x20000),
    "a larger maximum": put("<I", ACCOUNT_TEXT, 9),
    "a larger size": put("<H", 58, 0x40, was=8),
    "broken units after a NUL": put("<H", ACCOUNT_TEXT + 18, 0xDC00, put("<H", ACCOUNT_TEXT + 16, 0)),
}


@pytest.mark.parametrize("blob", [*REFUSED.values(), *ACCEPTED.values()], ids=[*REFUSED, *ACCEPTED])
def test_mutated_answers(blob):
    answer = agree(blob)
    assert (answer is None) == (blob in REFUSED.values())


def test_every_truncation_is_refused_alike():
    for n in range(len(ANSWER)):
        assert hand(ANSWER[:n])[1] == walker(ANSWER[:n])[1] is not None, n


def changed(change):
    record = build(CASE["values"])
    change(record.out_validation)
    return record.__ndr_pack_out__()


# Answers the walker packs from changed values, each a path the benchmark's answer skips.
@pytest.mark.parametrize("change, targets", [
    (lambda v: setattr(v.base.account_name, "string", None), 15),
    (lambda v: setattr(v.base.full_name, "string", ""), 16),
    (lambda v: setattr(v.base.logon_server, "string", "\U0001d11e \u00e9\u4e2d"), 16),
    (lambda v: setattr(v.base.groups, "rids", None), 15),
    (lambda v: setattr(v.base, "domain_sid", None), 15),
    (lambda v: setattr(v, "sids", None), 14),
], ids=["null text", "empty text", "wide text", "null groups", "null SID", "null SID list"])
def test_other_shapes(change, targets):
    blob = changed(change)
    assert agree(blob).targets() == targets


def test_no_validation():
    blob = bytes.fromhex("03000000" "00000000" "d3000000" "00edc677" "00000000")
    answer = agree(blob)
    assert answer.values()["out_validation"] is None
    assert answer.targets() == 3

"""What one unpack allocates stays within 16 bytes for each byte of the message, plus 4 MiB.

Each hostile message claims a list whose items cost far more in memory than on the wire. It
is unpacked in a child whose address space is limited to what the bound allows on top of
what the child held with the message in hand; the message must be refused as a count too
large (NDR code 5, or 0xC003000C for a call), never end in MemoryError, an out-of-memory
code or a crash. Under AddressSanitizer, whose shadow memory no such limit admits, the
messages are smaller and the children run unlimited.
"""
import copy
import os
import struct
import subprocess
import sys
import textwrap

import pytest

import pace
import rpcserver
from vectors import build, cases

NDR_ERR_LENGTH, NDR_ERR_BUFSIZE = 5, 7
RPC_NT_BAD_STUB_DATA = 0xC003000C
BYTES_PER_BYTE, SLACK = 16, 4 << 20
MIB = 1 << 20
SCALE = 16 if pace.SANITIZED else 1
ENCODINGS = ("ndr", "ndr64", "bigendian")
TESTS = os.path.dirname(os.path.abspath(__file__))

DELETION = {"@": "netlogon.netr_DELTA_ENUM", "delta_type": 0}  # no record, no object
SID = {"@": "lsa.SidEntry", "sid": {"@": "security.dom_sid", "text": "S-1-5-21-1-2-3"}}


def alias_members(sids):
    return {"@": "netlogon.netr_DELTA_ENUM", "delta_type": 12, "delta_id_union": 1104,
            "delta_union": {"@": "netlogon.netr_DELTA_ALIAS_MEMBER",
                            "sids": {"@": "lsa.SidArray", "count": len(sids), "sids": sids}}}


def deltas_answer(deltas, encoding):
    (case,) = cases(lambda c: c["name"] == "netr_DatabaseDeltas out")
    values = copy.deepcopy(case["values"])
    values["out_delta_enum_array"] = {"@": "netlogon.netr_DELTA_ENUM_ARRAY",
                                      "num_deltas": len(deltas), "delta_enum": deltas}
    return build(values).__ndr_pack_out__(ndr64=encoding == "ndr64", bigendian=encoding == "bigendian")


def with_count(one, two, encoding, n):
    """`two`, a message whose list holds two items, cut after the list's count word, with
    that word and the list's count member set to n. `one` is the same message with one item:
    the first two bytes where they differ are the low bytes of those two counts."""
    spots = [i for i, (a, b) in enumerate(zip(one, two)) if a != b][:2]
    big = encoding == "bigendian"
    head = bytearray(two[:spots[1] + (1 if big else 8 if encoding == "ndr64" else 4)])
    for spot in spots:
        start = spot - 3 if big else spot
        head[start:start + 4] = n.to_bytes(4, "big" if big else "little")
    return bytes(head)


def empty_deltas(encoding, n):
    """An answer holding n deltas that carry nothing, every byte present: 248 bytes of
    record for each few bytes on the wire."""
    one, two = (deltas_answer([DELETION] * k, encoding) for k in (1, 2))
    item = len(two) - len(one)
    return with_count(one, two, encoding, n) + bytes(n * item) + bytes(4)


def sid_pointers(encoding, n):
    """An answer holding one alias-member delta whose SID list claims n non-null entries,
    with no SIDs behind them: pointers, in a list of a structure, in a list."""
    one, two = (deltas_answer([alias_members([SID] * k)], encoding) for k in (1, 2))
    head = with_count(one, two, encoding, n)
    word = 8 if encoding == "ndr64" else 4
    return head + two[len(head):len(head) + word] * n


def sid_array(n):
    """An lsa.SidArray of n non-null SID pointers with nothing behind them."""
    one, two = (build({"@": "lsa.SidArray", "count": k, "sids": [SID] * k}).__ndr_pack__() for k in (1, 2))
    head = with_count(one, two, "ndr", n)
    return head + two[len(head):len(head) + 4] * n


def unpack_answer(message, encoding):
    from kelta.dcerpc import netlogon
    netlogon.netr_DatabaseDeltas().__ndr_unpack_out__(
        message, ndr64=encoding == "ndr64", bigendian=encoding == "bigendian")


def vm_size():
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))


def limited(length, copies=1):
    """Caps the address space at what the process holds now, what unpacking `length`
    bytes may make, and room for `copies` more copies of the message and the interpreter."""
    if pace.SANITIZED:
        return
    import resource
    limit = vm_size() + BYTES_PER_BYTE * length + SLACK + copies * length + 32 * MIB
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def outcome(work):
    import kelta
    try:
        work()
        return "unpacked"
    except MemoryError:
        return "MemoryError"
    except kelta.NTSTATUSError as e:
        return f"NTSTATUSError {e.args[0]:#x}"
    except RuntimeError as e:
        return f"RuntimeError {e.args[0]}"


def in_child(code, *args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([TESTS, os.environ.get("PYTHONPATH", "")]))
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code), *map(str, args)],
                           env=env, capture_output=True, text=True, timeout=pace.seconds(120))
    assert child.returncode == 0, child.stderr
    return child.stdout.strip().splitlines()[-1]


UNPACK = """
    import sys
    import test_memory_bound as t
    kind, encoding, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if kind == "structure":
        from kelta.dcerpc import lsa
        message = t.sid_array(n)
        work = lambda: lsa.SidArray().__ndr_unpack__(message)
    else:
        message = getattr(t, kind)(encoding, n)
        work = lambda: t.unpack_answer(message, encoding)
    t.limited(len(message))
    print(t.outcome(work))
"""

# (kind, encoding, items): the first is 61 MiB of SID pointers, the others 16 MiB of items or
# more. In NDR64 a delta takes 24 bytes on the wire, within the bound.
HOSTILE = [("sid_pointers", "ndr", 16_000_000)] + [
    ("sid_pointers", e, 4 * MIB) for e in ENCODINGS] + [("empty_deltas", e, 2 * MIB) for e in ("ndr", "bigendian")]


@pytest.mark.parametrize("kind,encoding,n", HOSTILE, ids=[f"{k}-{e}-{n}" for k, e, n in HOSTILE])
def test_hostile_answer_is_refused_within_the_bound(kind, encoding, n):
    if kind == "empty_deltas" and struct.calcsize("P") == 4:
        pytest.skip("with 4-byte pointers a delta's record takes 128 bytes, within the bound")
    assert in_child(UNPACK, kind, encoding, n // SCALE) == f"RuntimeError {NDR_ERR_LENGTH}"


def test_hostile_structure_is_refused_within_the_bound():
    assert in_child(UNPACK, "structure", "ndr", 4 * MIB // SCALE) == f"RuntimeError {NDR_ERR_LENGTH}"


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_the_hostile_builders_make_real_messages(encoding):
    """The same messages with a few items: the deltas unpack, the SID pointers run out of
    bytes where their SIDs should be, so the refusals above are the bound's."""
    from kelta.dcerpc import netlogon
    record = netlogon.netr_DatabaseDeltas()
    record.__ndr_unpack_out__(empty_deltas(encoding, 3), ndr64=encoding == "ndr64",
                              bigendian=encoding == "bigendian")
    assert record.out_delta_enum_array.num_deltas == 3
    assert [d.delta_type for d in record.out_delta_enum_array.delta_enum] == [0, 0, 0]
    with pytest.raises(RuntimeError) as e:
        unpack_answer(sid_pointers(encoding, 3), encoding)
    assert e.value.args[0] == NDR_ERR_BUFSIZE


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_a_large_real_batch_unpacks(encoding):
    """Deletions with nothing behind them cost the most per byte of all real deltas, about
    21 bytes of record a byte: a batch of 20,000 stays within the bound."""
    from kelta.dcerpc import netlogon
    record = netlogon.netr_DatabaseDeltas()
    record.__ndr_unpack_out__(empty_deltas(encoding, 20_000), ndr64=encoding == "ndr64",
                              bigendian=encoding == "bigendian")
    assert record.out_delta_enum_array.num_deltas == 20_000
    members = [alias_members([SID] * 50)] * 200
    record = netlogon.netr_DatabaseDeltas()
    record.__ndr_unpack_out__(deltas_answer(members, encoding), ndr64=encoding == "ndr64",
                              bigendian=encoding == "bigendian")
    assert len(record.out_delta_enum_array.delta_enum[199].delta_union.sids.sids) == 50


def test_a_record_refused_at_the_bound_reads_prints_and_frees():
    """256 Ki SID pointers make about 190 bytes of record each from 4 or 8 bytes: the refusal
    comes part way through them and leaves records whose every pointer is null or valid."""
    from kelta.dcerpc import lsa, netlogon
    sids = lsa.SidArray()
    with pytest.raises(RuntimeError) as e:
        sids.__ndr_unpack__(sid_array(256 * 1024))
    assert e.value.args[0] == NDR_ERR_LENGTH
    entries = sids.sids
    # The first targets were made (zeroed, not yet read) before the budget ran out.
    assert len(entries) == 256 * 1024 and str(entries[0].sid) == "S-0-0" and entries[-1].sid is None
    assert sids.__ndr_print__()
    answer = netlogon.netr_DatabaseDeltas()
    with pytest.raises(RuntimeError) as e:
        answer.__ndr_unpack_out__(sid_pointers("ndr64", 256 * 1024), ndr64=True)
    assert e.value.args[0] == NDR_ERR_LENGTH
    (delta,) = answer.out_delta_enum_array.delta_enum
    assert delta.delta_union.sids.count == 256 * 1024
    assert answer.__ndr_print_out__()
    del sids, answer
    assert str(entries[0].sid) == "S-0-0"  # a view outlives its record


CALL = """
    import sys
    import pace, test_memory_bound as t
    from test_calls import arguments
    from kelta.dcerpc import netlogon
    port, length = int(sys.argv[1]), int(sys.argv[2])
    conn = netlogon.netlogon(f"ncacn_ip_tcp:127.0.0.1[{port},{pace.timeout(20)}]")
    args = arguments("netlogon", "netr_DatabaseDeltas")
    t.limited(length, copies=3)  # the fragments, the answer put together, its stub data
    print(t.outcome(lambda: conn.netr_DatabaseDeltas(*args)))
"""


def test_hostile_answer_to_a_call_is_bad_stub_data():
    answer = sid_pointers("ndr", 4 * MIB // SCALE)
    with rpcserver.Server(lambda opnum, stub, big_endian: ("response", answer)) as server:
        assert in_child(CALL, server.port, len(answer)) == f"NTSTATUSError {RPC_NT_BAD_STUB_DATA:#x}"

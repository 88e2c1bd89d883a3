"""How many items an array holds by its count member, and what a null array with a count packs as.

Whatever unpacks packs again to the same bytes, and every reading of a count (attribute,
packing, unpacking, printing) follows the same rule.
"""
import pytest

from kelta.dcerpc import dorvex, lsa, netlogon, samr

N = netlogon


def answer_holding(level, record):
    """A netr_DatabaseSync2 answer whose one delta is `record` at `level`."""
    delta = N.netr_DELTA_ENUM()
    delta.delta_type = level
    delta.delta_union = record
    deltas = N.netr_DELTA_ENUM_ARRAY()
    deltas.delta_enum = [delta]
    deltas.num_deltas = 1
    answer = N.netr_DatabaseSync2()
    answer.out_delta_enum_array = deltas
    return answer


def through_wire(record, level=None):
    """(bytes, the record read back from them, its printed form): a public structure on its own,
    a delta inside a netr_DatabaseSync2 answer."""
    if level is None:
        blob = record.__ndr_pack__()
        back = type(record)()
        back.__ndr_unpack__(blob)
        return blob, back, back.__ndr_print__()
    blob = answer_holding(level, record).__ndr_pack_out__()
    answer = N.netr_DatabaseSync2()
    answer.__ndr_unpack_out__(blob)
    return blob, answer.out_delta_enum_array.delta_enum[0].delta_union, answer.__ndr_print_out__()


# (type, delta level or None, count member, its value, array, items written, items held, printed as)
DERIVED = [
    # maxauditeventcount + 1, taken in unsigned 32 bits
    (N.netr_DELTA_POLICY, N.NETR_DELTA_POLICY, "maxauditeventcount", 0, "eventauditoptions", [1, 2, 3], [1],
     "array of 1"),
    (N.netr_DELTA_POLICY, N.NETR_DELTA_POLICY, "maxauditeventcount", 2, "eventauditoptions", [1, 2, 3],
     [1, 2, 3], "array of 3"),
    (N.netr_DELTA_POLICY, N.NETR_DELTA_POLICY, "maxauditeventcount", 4294967295, "eventauditoptions",
     [1, 2, 3], [], "array of 0"),
    (N.netr_DELTA_POLICY, N.NETR_DELTA_POLICY, "maxauditeventcount", 4294967295, "eventauditoptions", [], [],
     "array of 0"),
    # a byte length over 16-bit words, and units of a week in bytes: both round as the rule says
    (lsa.BinaryString, None, "length", 5, "words", [1, 2, 3], [1, 2], "array of 2"),
    (samr.LogonHours, None, "units_per_week", 9, "hours", [1, 2, 3], [1, 2], "0102"),
]


@pytest.mark.parametrize("cls,level,count,n,array,written,held,shown", DERIVED,
                         ids=[f"{c[0].__name__}-{c[3]}" for c in DERIVED])
def test_a_derived_count_reads_the_same_everywhere(cls, level, count, n, array, written, held, shown):
    record = cls()
    setattr(record, array, written)
    setattr(record, count, n)
    assert getattr(record, array) == held
    _, back, printed = through_wire(record, level)
    assert (getattr(back, count), getattr(back, array)) == (n, held)
    assert f" {array}: {shown}\n" in printed


# (type, delta level or None, the member the array lies in or None, its count member, the count,
#  the array, the bytes the wire rules give where short enough to write out)
NULL_UNIQUE = [
    # length and size 6, a null pointer
    (lsa.BinaryString, None, None, "length", 6, "words", "06000600" "00000000"),
    # 168 units, padding to the pointer, a null pointer
    (samr.LogonHours, None, None, "units_per_week", 168, "hours", "a8000000" "00000000"),
    (N.netr_SamInfo3, None, None, "sidcount", 3, "sids", None),
    (N.netr_DELTA_DOMAIN, N.NETR_DELTA_DOMAIN, "account_lockout", "length", 6, "words", None),
]


@pytest.mark.parametrize("cls,level,inside,count,n,array,expected", NULL_UNIQUE,
                         ids=[c[0].__name__ for c in NULL_UNIQUE])
def test_a_null_array_behind_a_unique_pointer_packs_as_null_whatever_its_count(cls, level, inside, count, n,
                                                                                 array, expected):
    def part(r):
        return getattr(r, inside) if inside else r

    record = cls()
    setattr(part(record), count, n)
    blob, back, _ = through_wire(record, level)
    if expected:
        assert blob.hex() == expected
    assert (getattr(part(back), count), getattr(part(back), array)) == (n, None)
    assert through_wire(back, level)[0] == blob


# (operation, side, inputs set first, its count member, bytes that end after the count is read)
NULL_REF = [
    (N.netr_DsRAddressToSitenamesW, "in", {}, "in_count", "00000000" "02000000" "02000000"),
    (dorvex.dvint_UnixIDs2Sids, "out", {"in_num_ids": 2}, "in_num_ids", "02000000"),
]


@pytest.mark.parametrize("op,side,inputs,count,cut", NULL_REF, ids=[c[0].__name__ for c in NULL_REF])
def test_a_null_array_behind_a_reference_pointer_is_refused_unless_it_counts_none(op, side, inputs, count, cut):
    record = op()
    for k, v in inputs.items():
        setattr(record, k, v)
    with pytest.raises(RuntimeError):
        getattr(record, f"__ndr_unpack_{side}__")(bytes.fromhex(cut))
    assert getattr(record, count) == 2  # two items promised, none read: the array is null
    with pytest.raises(RuntimeError) as refused:
        getattr(record, f"__ndr_pack_{side}__")()
    assert refused.value.args[1] == "null reference pointer"

    setattr(record, count, 0)  # no item to send: an empty array goes out
    blob = getattr(record, f"__ndr_pack_{side}__")()
    back = op()
    for k, v in inputs.items():
        setattr(back, k, v)
    setattr(back, count, 0)
    getattr(back, f"__ndr_unpack_{side}__")(blob)
    assert getattr(back, f"__ndr_pack_{side}__")() == blob

"""Who keeps what alive: no sequence of ordinary Python code reads freed memory."""
import gc
import itertools

import pytest
import talloc
from kelta.dcerpc import dorvex, idmap, lsa, netlogon, security
from vectors import cases


def test_rewriting_an_array_with_its_own_items_does_not_chain():
    arr = netlogon.netr_DELTA_ENUM_ARRAY()
    arr.delta_enum = [netlogon.netr_DELTA_ENUM() for _ in range(3)]
    arr.num_deltas = 3
    for _ in range(200000):
        arr.delta_enum = arr.delta_enum
    del arr  # a chain of arrays each holding the last would overflow the stack here
    gc.collect()


def test_copies_by_value_keep_what_they_point_to():
    src = netlogon.netr_SamBaseInfo()
    src.account_name = lsa.String("alice")
    src.domain_sid = security.dom_sid("S-1-5-21-1")
    copy = netlogon.netr_SamInfo2()
    copy.base = src
    src.account_name = lsa.String("bob")  # the source lets go of what the copy shares
    src.domain_sid = None
    del src
    gc.collect()
    assert copy.base.account_name.string == "alice"
    assert str(copy.base.domain_sid) == "S-1-5-21-1"


def test_a_pointer_written_from_a_view_into_another_record():
    other = netlogon.netr_AccountDeltas()  # holds its authenticator by value
    view = other.in_credential
    request = netlogon.netr_LogonSamLogon()
    request.in_credential = view
    view.timestamp = 77
    assert request.in_credential.timestamp == 77
    del other, view
    gc.collect()
    assert request.in_credential.timestamp == 77
    request.in_credential = netlogon.netr_Authenticator()  # replacing it releases only this hold
    assert request.in_credential.timestamp == 0
    request.in_credential = None
    assert request.in_credential is None


def test_unpacked_parts_outlive_their_parent():
    info = netlogon.netr_SamInfo3()
    info.base.account_name = lsa.String("alice")
    info.base.domain_sid = security.dom_sid("S-1-5-21-9")
    info.sids = [netlogon.netr_SidAttr()]
    info.sidcount = 1
    blob = info.__ndr_pack__()
    parsed = netlogon.netr_SamInfo3()
    parsed.__ndr_unpack__(blob)
    name, sid, sids = parsed.base.account_name, parsed.base.domain_sid, parsed.sids
    del parsed
    gc.collect()
    assert (name.string, str(sid), len(sids)) == ("alice", "S-1-5-21-9", 1)



def _trust_list(names):
    items = []
    for i, name in enumerate(names):
        trust = netlogon.netr_DomainTrust()
        trust.netbios_name, trust.trust_flags = name, i
        trust.sid = security.dom_sid(f"S-1-5-21-{i}")
        items.append(trust)
    trusts = netlogon.netr_DomainTrustList()
    trusts.array, trusts.count = items, len(items)
    return trusts



# A record written into a list shares its parts with the list: either may be rewritten or go
# first, and what is left reads what it held.
@pytest.mark.parametrize("order", list(itertools.permutations(["trust", "first", "second"])))
def test_a_record_written_into_lists_shares_its_parts_with_them(order):
    trust = netlogon.netr_DomainTrust()
    trust.netbios_name, trust.dns_name = "A", "a.example"
    trust.sid = security.dom_sid("S-1-5-21-1")  # the record alone holds its SID
    held = {"trust": trust}
    for name in ("first", "second"):
        held[name] = netlogon.netr_DomainTrustList()
        held[name].array, held[name].count = [trust], 1
    trust.netbios_name = "B"
    del trust
    expected = {"trust": ("B", "a.example", "S-1-5-21-1"), "first": ("A", "a.example", "S-1-5-21-1"),
                "second": ("A", "a.example", "S-1-5-21-1")}
    for gone in order:
        del held[gone]
        gc.collect()
        for name, record in held.items():
            item = record if name == "trust" else record.array[0]
            assert (item.netbios_name, item.dns_name, str(item.sid)) == expected[name]

# The items of one read share a hold on their array: whichever goes first, the record, the
# array it is replaced by, a list or single items, the rest still read and write the items.
@pytest.mark.parametrize("order", ["record first", "views first, in order", "views first, last item first"])
def test_views_of_a_lists_items_outlive_the_record_and_each_other(order):
    names = ["A", "B", "C", "D"]
    trusts = netlogon.netr_DomainTrustList()
    trusts.__ndr_unpack__(_trust_list(names).__ndr_pack__())
    first, second = trusts.array, trusts.array
    held = [first[0], first[3], second[1]]
    if order == "record first":
        trusts.array = []
        del trusts
    del first
    gc.collect()
    held[0].trust_type = 7  # a write through a view lands in the array the others see
    assert second[0].trust_type == 7
    views = list(second)
    del second
    views = views[::-1] if order.endswith("last item first") else views
    while views:
        views.pop(0)
        gc.collect()
        assert [(v.netbios_name, str(v.sid)) for v in views + held] == \
            [(names[v.trust_flags], f"S-1-5-21-{v.trust_flags}") for v in views + held]
    if order != "record first":
        assert [t.netbios_name for t in trusts.array] == names

def test_a_failed_unpack_leaves_a_record_that_can_be_read_printed_and_released():
    info = netlogon.netr_SamInfo3()
    info.base.account_name = lsa.String("alice")
    info.sids = [netlogon.netr_SidAttr(), netlogon.netr_SidAttr()]
    info.sidcount = 2
    blob = info.__ndr_pack__()
    for cut in range(0, len(blob), 7):
        parsed = netlogon.netr_SamInfo3()
        try:
            parsed.__ndr_unpack__(blob[:cut])
        except RuntimeError:
            pass
        parsed.__ndr_print__()
        try:
            parsed.sids
        except ValueError:
            pass
        parsed.base.account_name.string
        del parsed


# ---- a record used again and again ------------------------------------------------------

def _sam_info(name, sid, rids):
    info = netlogon.netr_SamInfo3()
    info.base.account_name = lsa.String(name)
    info.base.full_name = lsa.String(name.title())
    info.base.domain_sid = security.dom_sid(sid)
    items = []
    for rid in rids:
        item = netlogon.netr_SidAttr()
        item.sid = security.dom_sid(f"{sid}-{rid}")
        item.attributes = rid
        items.append(item)
    info.sids, info.sidcount = items, len(items)
    return info


def _dc_info(unc):
    info = netlogon.netr_DsRGetDCNameInfo()
    info.dc_unc, info.domain_name = unc, "example.test"
    return info


def _domain_delta(name):
    delta = netlogon.netr_DELTA_DOMAIN()
    delta.domain_name = lsa.String(name)
    return delta


def _unix_id(n):
    xid = idmap.unixid()
    xid.id = n
    return xid


def _rewriting(record, attribute, value):
    return record, lambda: setattr(record, attribute, value() if callable(value) else value)


def _unpacking(record, method, blob):
    return record, lambda: getattr(record, method)(blob)


def _named(info):
    return info, lambda: setattr(info.base, "account_name", lsa.String("x"))


def _deltas():
    entry = netlogon.netr_DELTA_ENUM()
    entry.delta_type = netlogon.NETR_DELTA_DOMAIN
    return entry


def _answer(name):
    return bytes.fromhex(cases(lambda c: c["name"] == name)[0]["ndr"])


def _vector_values(name):
    return cases(lambda c: c["name"] == name)[0]["values"]


# Each makes a record and one round that replaces what the record points to.
REWRITES = {
    "unpack into a record": lambda: _unpacking(
        netlogon.netr_SamInfo3(), "__ndr_unpack__", _sam_info("alice", "S-1-5-21-9", [513, 512]).__ndr_pack__()),
    "unpack an answer into an operation record": lambda: _unpacking(
        netlogon.netr_DsRGetDCName(), "__ndr_unpack_out__", _answer("netr_DsRGetDCName out")),
    "embedded record holding a text": lambda: _named(netlogon.netr_SamInfo3()),
    "embedded record holding pointers": lambda: _rewriting(
        netlogon.netr_SamInfo3(), "base", _sam_info("bob", "S-1-5-21-7", [1]).base),
    "union arm held by value": lambda: _rewriting(_deltas(), "delta_union", lambda: _domain_delta("D")),
    "list held in place": lambda: _rewriting(
        dorvex.dvint_SidArray(), "sids", [security.dom_sid(f"S-1-5-21-1-2-{i}") for i in range(20)]),
    "counted list": lambda: _rewriting(netlogon.netr_PasswordHistory(), "nt_history", [1, 2, 3]),
    "operation list": lambda: _rewriting(dorvex.dvint_UnixIDs2Sids(), "in_xids", [_unix_id(i) for i in range(5)]),
    "output text cell": lambda: _rewriting(netlogon.netr_GetDcName(), "out_dcname", "\\\\dc1"),
    "output pointer cell": lambda: _rewriting(netlogon.netr_DsRGetDCName(), "out_info", lambda: _dc_info("\\\\dc1")),
}


@pytest.mark.parametrize("case", REWRITES)
def test_a_record_rewritten_again_and_again_does_not_grow(case):
    record, once = REWRITES[case]()
    for _ in range(3):
        once()
    before = talloc.total_blocks(record)
    for _ in range(200):
        once()
    assert talloc.total_blocks(record) == before


def test_views_taken_before_a_rewrite_keep_their_values():
    info = _sam_info("alice", "S-1-5-21-9", [513])
    info.__ndr_unpack__(info.__ndr_pack__())
    domain_sid, sids = info.base.domain_sid, info.sids
    info.__ndr_unpack__(_sam_info("bob", "S-1-5-21-7", [1, 2]).__ndr_pack__())
    info.base = _sam_info("carol", "S-1-5-21-5", []).base
    info.sids = []
    held = dorvex.dvint_SidArray()
    held.sids, held.num_sids = [security.dom_sid("S-1-5-32-544")], 1
    items = held.sids
    held.sids = [security.dom_sid("S-1-5-32-545")]
    entry = netlogon.netr_DELTA_ENUM()
    entry.delta_type = netlogon.NETR_DELTA_DOMAIN
    entry.delta_union = _domain_delta("OLD")
    arm = entry.delta_union
    entry.delta_union = _domain_delta("NEW")
    op = netlogon.netr_DsRGetDCName()
    op.out_info = _dc_info("\\\\old")
    target = op.out_info
    op.out_info = _dc_info("\\\\new")
    answer = netlogon.netr_DsRGetDCName()
    answer.__ndr_unpack_out__(_answer("netr_DsRGetDCName out"))
    unpacked = answer.out_info
    answer.__ndr_unpack_out__(_answer("netr_DsRGetDCName out"))
    answer.out_info = None
    del info, held, entry, op, answer
    gc.collect()
    assert str(domain_sid) == "S-1-5-21-9"
    assert [(str(s.sid), s.attributes) for s in sids] == [("S-1-5-21-9-513", 513)]
    assert [str(s) for s in items] == ["S-1-5-32-544"]
    assert arm.domain_name.string == "OLD"
    assert target.dc_unc == "\\\\old"
    assert unpacked.dc_unc == _vector_values("netr_DsRGetDCName out")["out_info"]["dc_unc"]

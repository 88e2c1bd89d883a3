"""Who keeps what alive: no sequence of ordinary Python code reads freed memory."""
import gc

from kelta.dcerpc import lsa, netlogon, security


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

"""Operation records: construction with pre-allocated targets, attribute forms, NDR methods."""
import pathlib

import pytest

from kelta.dcerpc import netlogon, samr

N = netlogon


def test_opnum_on_type_and_instance():
    assert N.netr_LogonSamLogon.opnum() == N.netr_LogonSamLogon().opnum() == 2
    assert N.netr_Unused47.opnum() == 47
    assert N.netr_AccountSync.opnum.__doc__ == "netlogon.netr_AccountSync.opnum() -> 10 (0x0a) "


def test_new_records_read_their_targets():
    r = N.netr_ServerPasswordSet(1, x=2)  # arguments are ignored
    assert isinstance(r.in_credential, N.netr_Authenticator)
    assert isinstance(r.out_return_authenticator, N.netr_Authenticator)
    assert isinstance(r.in_new_password, samr.Password) and r.in_new_password.data == [0] * 16
    assert r.in_server_name is None
    t = N.netr_ServerGetTrustInfo()
    assert t.out_trust_info is None and t.out_new_owf_password.data == [0] * 16
    a = N.netr_DsRAddressToSitenamesW()
    assert (a.in_addresses, a.in_count) == ([], 0)
    s = N.netr_NetrLogonSendToSam()
    assert (s.in_opaque_buffer, s.in_buffer_len) == ([], 0)
    assert [n for n in dir(N.netr_Unused47()) if n.startswith(("in_", "out_", "result"))] == ["result"]
    d = N.netr_DsrDeregisterDNSHostRecords()
    names = [n for n in dir(d) if n.startswith(("in_", "out_"))]
    assert len(names) == 5 and all(n.startswith("in_") for n in names)


def test_two_records_never_share_a_target():
    a, b = N.netr_ServerPasswordSet(), N.netr_ServerPasswordSet()
    a.in_credential.timestamp = 5
    assert b.in_credential.timestamp == 0
    d = N.netr_DatabaseDeltas()
    d.in_sequence_num = 2**64 - 1
    assert (d.in_sequence_num, d.out_sequence_num) == (2**64 - 1, 0)


def test_results():
    r = N.netr_LogonSamLogon()
    assert r.result == (0, r.result[1])
    r.result = -1073741824
    assert r.result[0] == 3221225472
    with pytest.raises(OverflowError):
        r.result = 3221225472
    for bad in (1.5, "x"):
        with pytest.raises(TypeError):
            r.result = bad
    with pytest.raises(AttributeError, match="^Cannot delete NDR object: struct object->out.result$"):
        del r.result
    assert r.result[0] == 3221225472
    w = N.netr_GetDcName()
    w.result = -1
    assert w.result[0] == -1
    r.result = True
    assert r.result[0] == 1


def test_attribute_forms():
    r = N.netr_ServerAuthenticate2()
    r.in_secure_channel_type = 2**16 + 2
    assert r.in_secure_channel_type == 2
    r.in_negotiate_flags = 5
    assert r.out_negotiate_flags == 0
    with pytest.raises(AttributeError, match="struct object->in.credentials$"):
        del r.in_credentials
    r.in_account_name = "Zo\u00eb"
    with pytest.raises(TypeError, match="got NoneType"):
        r.in_account_name = None  # a required string keeps its text
    assert r.in_account_name == "Zo\u00eb"
    r.in_server_name = "x"
    with pytest.raises(TypeError):
        r.in_server_name = 3
    assert r.in_server_name is None  # an optional one reads None after a failed write

    s = N.netr_LogonSamLogon()
    auth = N.netr_Authenticator()
    s.in_credential = auth
    auth.timestamp = 9
    assert s.in_credential.timestamp == 9 and s.in_credential is not auth
    del s
    assert auth.timestamp == 9
    d = N.netr_DatabaseRedo()
    entry = N.netr_ChangeLogEntry()
    d.in_change_log_entry = entry
    entry.serial_number1 = 3
    assert d.in_change_log_entry.serial_number1 == 0  # held by value: a copy


def test_union_attributes_follow_their_switch():
    r = N.netr_LogonGetCapabilities()
    with pytest.raises(TypeError, match="unknown union level"):
        r.out_capabilities  # level 0 has no arm and no default
    r.in_query_level = 1
    r.out_capabilities = 7
    assert (r.in_query_level, r.out_capabilities) == (1, 7)
    s = N.netr_LogonSamLogon()
    s.in_logon_level = 2**16 + 2
    assert s.in_logon_level == 2
    assert s.in_logon is None  # the union sees all 32 bits: no arm


def test_list_attributes_and_their_counts():
    r = N.netr_DsRAddressToSitenamesW()
    r.in_addresses = [N.netr_DsRAddress() for _ in range(3)]
    assert r.in_addresses == []
    r.in_count = 3
    assert len(r.in_addresses) == 3
    with pytest.raises(TypeError, match=r"PyList_GET_ITEM\(value, addresses_cntr_1\)"):
        r.in_addresses = [N.netr_DsRAddress(), 1]
    assert len(r.in_addresses) == 3  # a failed write leaves the old list


def test_ndr_methods_of_a_record_without_parameters():
    r = N.netr_Unused47()
    assert r.__ndr_pack_in__() == b""
    assert r.__ndr_unpack_in__(b"") is None
    assert r.__ndr_pack_out__() == b"\0\0\0\0"
    r.__ndr_unpack_out__(b"\x00\x00\x00\xc0")
    assert r.result[0] == 3221225472
    r.__ndr_unpack_out__(b"\x00\x00\x00\xc0", bigendian=True)
    assert r.result[0] == 192
    assert r.__ndr_pack_out__(True) == b"\x00\x00\x00\xc0"
    with pytest.raises(RuntimeError) as unread:
        r.__ndr_unpack_out__(b"\x01\x00\x00\x00\x00")
    assert unread.value.args[0] == 18 and r.result[0] == 1
    assert r.__ndr_unpack_out__(b"\x01\x00\x00\x00\x00", allow_remaining=True) is None
    with pytest.raises(RuntimeError):
        r.__ndr_unpack_in__(b"\x00")
    with pytest.raises(RuntimeError):
        r.__ndr_unpack_out__(b"")
    with pytest.raises(TypeError):
        r.__ndr_unpack_in__("text")
    with pytest.raises(TypeError):
        r.__ndr_unpack_in__(blob=b"")
    assert r.__ndr_unpack_in__(data_blob=b"") is None
    r.__ndr_unpack_out__(type("Blob", (bytes,), {})(b"\x02\x00\x00\x00"))
    assert r.result[0] == 2
    with pytest.raises(TypeError):
        r.__ndr_unpack_out__(b"", False, False, False, False)
    with pytest.raises(TypeError):
        r.__ndr_pack_out__(False, False, False)
    assert isinstance(r.__ndr_print_in__(), str) and isinstance(r.__ndr_print_out__(), str)
    with pytest.raises(TypeError):
        r.__ndr_print_in__(1)


@pytest.mark.parametrize("flag,on", [(1, True), ("x", True), (True, True), (0, False), ("", False),
                                     (None, False), (False, False)])
def test_flags_count_by_truth(flag, on):
    r = N.netr_Unused47()
    r.result = 1
    assert r.__ndr_pack_out__(bigendian=flag) == (b"\0\0\0\x01" if on else b"\x01\0\0\0")


def test_a_rid_round_trip():
    r = N.netr_LogonGetTrustRid()
    r.out_rid = 4242
    r.result = 5
    again = N.netr_LogonGetTrustRid()
    again.__ndr_unpack_out__(r.__ndr_pack_out__())
    assert (again.out_rid, again.result[0]) == (4242, 5)


def test_client_doc_strings():
    path = pathlib.Path(__file__).parent / "data" / "netlogon_client_docs.txt"
    docs = path.read_text(encoding="utf-8").split("\n")[:-1]
    assert len(docs) == 45
    for doc in docs:
        assert getattr(N.netlogon, doc[2:doc.index("(")]).__doc__ == doc

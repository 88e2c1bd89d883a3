"""The rules that only the dorvex module has: its start-up, Python names that differ from
record names, enumeration cells, 64-bit values, UTF-8 texts, lists held in the record, the
optional validation union, byte buffers, the unions held in dorvex.SamLogon, what is never
printed, its vectors, and the count of dvint_UnixIDs2Sids in client calls."""
import re
import subprocess
import sys

import pytest
import talloc

import kelta
import pace
import rpcserver
from kelta.dcerpc import base, dorvex, idmap, misc, netlogon, security
from vectors import build, cases, compare

U64 = 2**64 - 1
RPC_NT_BAD_STUB_DATA = 0xC003000C
STATUS_INVALID_PARAMETER = 0xC000000D


def sid(text):
    return security.dom_sid(text)


def uid(n, kind):
    x = idmap.unixid()
    x.id, x.type = n, kind
    return x


# ---- start-up ----------------------------------------------------------------------------

def test_constants_and_attributes():
    assert [getattr(dorvex, "DV_DOMINFO_DOMAIN_" + n) for n in ("UNKNOWN", "NATIVE", "AD", "PRIMARY", "OFFLINE")] \
        == [0, 1, 2, 4, 8]
    public = [n for n in dir(dorvex) if not n.startswith("__")]
    types = [n for n in public if isinstance(getattr(dorvex, n), type)]
    assert (len(public), len(types)) == (5 + 43 + 3, 43 + 3)
    assert dorvex.abstract_syntax is dorvex.dorvex_abstract_syntax
    syntax = dorvex.abstract_syntax()
    assert (str(syntax.uuid), syntax.if_version) == ("9eeb4129-94e2-4430-a3e1-826e6af0f447", 1)
    assert dorvex.__doc__ == "dorvex DCE/RPC"


def test_names_bases_and_docs():
    for name in ("dvint_TransID", "dvint_PamAuthCrapValidation", "dvint_Ping", "SamLogon", "SendToSam"):
        assert getattr(dorvex, name).__bases__ == (talloc.BaseObject,)
    assert dorvex.dorvex.__bases__ == (base.ClientConnection,)
    assert dorvex.dorvex_abstract_syntax.__bases__ == (misc.ndr_syntax_id,)
    assert dorvex.SamLogon.__name__ == "SamLogon" and dorvex.SamLogon.__module__ == "dorvex"
    assert not hasattr(dorvex, "dorvex_SamLogon")
    doc = dorvex.dorvex.__doc__.split("\n")
    assert doc[3] == "lp_ctx should be a path to a kelta.conf file or a param.LoadParm object"
    assert doc[-1] == "dorvex parent-child protocol"
    assert dorvex.dorvex_abstract_syntax.__doc__ == "dorvex_abstract_syntax()\ndorvex parent-child protocol"


def test_a_missing_netlogon_ends_the_import():
    code = ("import sys; sys.modules['kelta.dcerpc.netlogon'] = None\n"
            "try:\n    import kelta.dcerpc.dorvex\nexcept ImportError as e:\n    print('refused', 'netlogon' in str(e))\n"
            "print('kelta.dcerpc.dorvex' in sys.modules)")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    assert out == ["refused", "True", "False"]


# ---- record names and Python names -----------------------------------------------------------

@pytest.mark.parametrize("name,doc", [
    ("dvint_Ping", "dorvex.dvint_Ping.opnum() -> 0 (0x00) "),
    ("dvint_DsGetDcName", "dorvex.dvint_DsGetDcName.opnum() -> 15 (0x0f) "),
    ("SamLogon", "dorvex.SamLogon.opnum() -> 27 (0x1b) "),
    ("SendToSam", "dorvex.SendToSam.opnum() -> 31 (0x1f) "),
])
def test_opnum_docs(name, doc):
    t = getattr(dorvex, name)
    assert t.opnum.__doc__ == doc and t().opnum() == int(doc.split()[2])


def test_print_labels_bear_the_record_name():
    assert dorvex.SamLogon().__ndr_print_out__().startswith("dorvex_SamLogon_out")


@pytest.mark.parametrize("name,doc", [
    ("dvint_UnixIDs2Sids", "S.dvint_UnixIDs2Sids(domain_name, domain_sid, num_ids, xids) -> (xids, sids)"),
    ("dvint_AllocateUid", "S.dvint_AllocateUid() -> uid"),
    ("dvint_CheckMachineAccount", "S.dvint_CheckMachineAccount() -> None"),
    ("SamLogon", "S.SamLogon(logon_level, logon, validation_level) -> (validation, authoritative)"),
    ("DsrUpdateReadOnlyServerDnsRecords",
     "S.DsrUpdateReadOnlyServerDnsRecords(site_name, dns_ttl, dns_names) -> dns_names"),
    ("dvint_PamAuthChangePassword", "S.dvint_PamAuthChangePassword(client_name, client_pid, flags, user, "
     "old_password, new_password) -> (dominfo, reject_reason)"),
])
def test_client_docs(name, doc):
    assert getattr(dorvex.dorvex, name).__doc__ == doc


# ---- what a new record holds -----------------------------------------------------------------

@pytest.mark.parametrize("op,attr,value", [
    ("dvint_Ping", "out_out_data", 0),
    ("dvint_PingDc", "out_dcname", None),
    ("dvint_DsGetDcName", "out_dc_info", None),
    ("dvint_LookupSid", "out_type", 0),
    ("dvint_UnixIDs2Sids", "in_xids", []),
    ("dvint_UnixIDs2Sids", "out_xids", []),
    ("dvint_UnixIDs2Sids", "out_sids", []),
    ("dvint_PamAuthChangePassword", "out_dominfo", None),
    ("dvint_PamAuthCrap", "in_chal", b""),
    ("SamLogon", "in_logon", None),
    ("SamLogon", "out_validation", None),
    ("SamLogon", "out_authoritative", 0),
    ("GetForestTrustInformation", "out_forest_trust_info", None),
])
def test_new_records(op, attr, value):
    assert getattr(getattr(dorvex, op)(), attr) == value


# (type, allocation names of the record and its targets); talloc reports the newest first
TARGETS = [
    ("dvint_LookupSid", ["struct dvint_LookupSid", "enum lsa_SidType", "struct dom_sid"]),
    ("dvint_InitConnection", ["struct dvint_InitConnection", "enum DomainInfoFlags", "struct dom_sid"]),
    ("dvint_PamAuthChangePassword",
     ["struct dvint_PamAuthChangePassword", "enum samPwdChangeReason", "struct samr_DomInfo1 *"]),
    ("SamLogon", ["struct dorvex_SamLogon"]),
]


@pytest.mark.parametrize("type_name,names", TARGETS, ids=[t[0] for t in TARGETS])
def test_allocation_names(type_name, names):
    code = f"import talloc\nfrom kelta.dcerpc import dorvex\ntalloc.report_full(dorvex.{type_name}())"
    report = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    got = re.findall(r"^full talloc report on '(.*)'|^    (\S.*?) +contains", report, re.M)
    assert [a or b for a, b in got if b != ".name"] == names


def test_a_byte_buffer_is_one_allocation_named_for_its_site():
    code = ("import talloc\nfrom kelta.dcerpc import dorvex\nr = dorvex.dvint_PamAuthCrap()\n"
            "r.in_chal = b'12345678'\ntalloc.report_full(r)")
    report = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    buffer = re.search(r"^    (DATA_BLOB: librpc/gen_ndr/py_dorvex\.cpp:\d+) +contains +8 bytes in +1 blocks", report, re.M)
    assert buffer, report


def test_in_out_members_are_records_of_their_own():
    r = dorvex.dvint_Sids2UnixIDs()
    r.in_ids.num_ids = 3
    assert (r.in_ids.num_ids, r.out_ids.num_ids) == (3, 0)
    assert str(dorvex.dvint_UnixIDs2Sids().in_domain_sid) == str(security.dom_sid())


# ---- integer widths --------------------------------------------------------------------------

# (type, attribute, written, read back); a read of None means OverflowError
WIDTHS = [
    ("dvint_LookupSid", "out_type", 2**16 + 1, 1),
    ("dvint_LookupSid", "out_type", 2**32, None),
    ("dvint_InitConnection", "out_flags", 2**16 + 4, 4),
    ("dvint_PamAuthChangePassword", "out_reject_reason", 2**32 - 1, 2**32 - 1),
    ("dvint_PamAuthCrap", "out_authoritative", 256, None),
    ("dvint_TransID", "type_hint", 65536, 0),
    ("dvint_TransID", "type_hint", 2**32 - 1, 65535),
    ("dvint_Validation", "level", 65536, None),
    ("dvint_userinfo", "uid", U64, U64),
    ("dvint_userinfo", "uid", -1, None),
    ("dvint_AllocateUid", "out_uid", U64, U64),
    ("dvint_PamLogOff", "in_client_pid", 2**64, None),
    ("LogonControl", "in_function_code", 2**32 - 1, 2**32 - 1),
    ("SamLogon", "in_logon_level", 65536, None),
    ("SamLogon", "out_authoritative", 256, None),
]


@pytest.mark.parametrize("type_name,attr,written,read", WIDTHS)
def test_widths(type_name, attr, written, read):
    obj = getattr(dorvex, type_name)()
    before = getattr(obj, attr)
    if read is None:
        with pytest.raises(OverflowError):
            setattr(obj, attr, written)
        assert getattr(obj, attr) == before
    else:
        setattr(obj, attr, written)
        assert getattr(obj, attr) == read


def test_utf8_texts():
    u = dorvex.dvint_userinfo()
    u.domain_name = b"EXAMPLE"
    assert u.domain_name == "EXAMPLE"
    with pytest.raises(TypeError, match="Expected string or unicode object, got int"):
        u.domain_name = 5
    assert u.domain_name is None
    r = dorvex.dvint_LookupName()
    r.in_name = b"\xff"
    assert r.in_name == ""
    with pytest.raises(TypeError, match="got NoneType"):
        r.in_name = None
    assert r.in_name == ""


# ---- lists held in the record ----------------------------------------------------------------

@pytest.mark.parametrize("type_name,count,attr,items", [
    ("dvint_SidArray", "num_sids", "sids", lambda: [sid("S-1-5-21-1"), sid("S-1-5-32-544")]),
    ("dvint_UnixIDs2Sids", "in_num_ids", "in_xids", lambda: [uid(1000, 1), uid(1001, 2)]),
    ("dvint_UnixIDs2Sids", "in_num_ids", "out_sids", lambda: [sid("S-1-5-21-1"), sid("S-1-5-32-544")]),
])
def test_lists_held_in_the_record(type_name, count, attr, items):
    obj, written = getattr(dorvex, type_name)(), items()
    setattr(obj, attr, written)
    assert getattr(obj, attr) == []  # the count member is the caller's to set
    setattr(obj, count, 2)
    held = getattr(obj, attr)
    assert [o.__ndr_pack__() for o in held] == [o.__ndr_pack__() for o in written]
    with pytest.raises(TypeError, match=r"'list' for 'value' of type 'NoneType'"):
        setattr(obj, attr, None)
    name = attr.split("_", 1)[-1] if attr.startswith(("in_", "out_")) else attr
    with pytest.raises(TypeError, match=rf"PyList_GET_ITEM\(value, {name}_cntr_0\)"):
        setattr(obj, attr, [items()[0], 5])
    assert len(getattr(obj, attr)) == 2  # the old block stays


def test_list_items_are_copied_and_rids_are_ranged():
    arr, x = dorvex.dvint_SidArray(), sid("S-1-5-21-7")
    arr.sids, arr.num_sids = [x], 1
    x.__ndr_unpack__(sid("S-1-5-21-9").__ndr_pack__())
    assert str(arr.sids[0]) == "S-1-5-21-7"
    rids = dorvex.dvint_RidArray()
    rids.rids, rids.num_rids = [2**32 - 1], 1
    assert rids.rids == [2**32 - 1]
    with pytest.raises(OverflowError):
        rids.rids = [2**32]


def test_structures_held_by_value_are_copied():
    u, x = dorvex.dvint_userinfo(), sid("S-1-5-21-1")
    u.user_sid = x
    x.__ndr_unpack__(sid("S-1-5-21-2").__ndr_pack__())
    assert str(u.user_sid) == "S-1-5-21-1"
    r = dorvex.dvint_LookupSid()
    r.in_sid = x  # behind a reference pointer: not copied
    x.__ndr_unpack__(sid("S-1-5-21-3").__ndr_pack__())
    assert str(r.in_sid) == "S-1-5-21-3"


# ---- unions and byte buffers -----------------------------------------------------------------

def test_optional_validation_union():
    v = dorvex.dvint_Validation()
    v.level = 3
    v.validation = netlogon.netr_SamInfo3()
    assert isinstance(v.validation, netlogon.netr_SamInfo3) and v.level == 3
    v.validation = None
    assert v.validation is None


def test_unions_held_in_samlogon():
    r = dorvex.SamLogon()
    r.in_logon_level = 2
    r.in_logon = netlogon.netr_NetworkInfo()
    assert isinstance(r.in_logon, netlogon.netr_NetworkInfo) and r.in_logon_level == 2
    r.in_logon_level = 0
    assert r.in_logon is None
    r.in_validation_level = 3
    r.out_validation = netlogon.netr_SamInfo3()
    assert isinstance(r.out_validation, netlogon.netr_SamInfo3)
    with pytest.raises(AttributeError, match="Cannot delete NDR object: struct object->in.logon"):
        del r.in_logon


def test_byte_buffers():
    r = dorvex.dvint_PamAuthCrap()
    r.in_chal = b"\x01" * 8
    for bad in ("x", None):
        with pytest.raises(TypeError):
            r.in_chal = bad
    assert r.in_chal == b"\x01" * 8
    with pytest.raises(AttributeError, match=r"struct object->in\.chal"):
        del r.in_chal


def test_send_to_sam_message_is_copied():
    r, m = dorvex.SendToSam(), netlogon.netr_SendToSamBase()
    m.message_size = 7
    r.in_message = m
    m.message_size = 9
    assert r.in_message.message_size == 7
    r.in_message.message_size = 11
    assert r.in_message.message_size == 11


# ---- never printed ---------------------------------------------------------------------------

# (type, attributes written, those that print as <redacted>)
SECRETS = [
    ("dvint_AuthUserInfo", {"username": "alice", "password": "pw-1"}, {"password"}),
    ("dvint_PamAuthChangePassword", {"in_user": "bob", "in_old_password": "pw-2", "in_new_password": "pw-3"},
     {"in_old_password", "in_new_password"}),
    ("dvint_PamAuthCrap", {"in_lm_resp": b"\xab\x01", "in_nt_resp": b"\xab\x02", "in_chal": b"\x12\x34"},
     {"in_lm_resp", "in_nt_resp"}),
    ("dvint_PamAuthCrapChangePassword", {"in_new_nt_pswd": b"\xab\x03", "in_old_nt_hash_enc": b"\xab\x04",
                                         "in_new_lm_pswd": b"\xab\x05", "in_old_lm_hash_enc": b"\xab\x06"},
     {"in_new_nt_pswd", "in_old_nt_hash_enc", "in_new_lm_pswd", "in_old_lm_hash_enc"}),
]


def printed(v):
    return v.hex() if isinstance(v, bytes) else v


@pytest.mark.parametrize("type_name,values,secret", SECRETS, ids=[s[0] for s in SECRETS])
def test_secrets_print_redacted(type_name, values, secret):
    obj = getattr(dorvex, type_name)()
    for k, v in values.items():
        setattr(obj, k, v)
        assert getattr(obj, k) == v  # the attribute reads as ever
    text = obj.__ndr_print__() if hasattr(obj, "__ndr_print__") else obj.__ndr_print_in__()
    assert text.count("<redacted>") == len(secret)
    for k, v in values.items():
        assert (printed(v) in text) == (k not in secret), k


VECTORS = [c for c in cases() if c["values"]["@"].startswith("dorvex.")]


# ---- calls: the parser names the record; the count of dvint_UnixIDs2Sids -------------------

IN = next(c for c in VECTORS if c["name"] == "dvint_UnixIDs2Sids in")
OUT = next(c for c in VECTORS if c["name"] == "dvint_UnixIDs2Sids out")


def call(method, *args, request=None):
    """Calls `method` on a connection to a server that answers with the "out" vector, or with
    fault 5 (access denied) when `request` is given and the request's bytes differ from it;
    returns the result or the exception raised, and the number of requests the server got."""
    def handle(opnum, stub, big_endian):
        if request is not None and stub != request:
            return ("fault", 5)
        return ("response", bytes.fromhex(OUT["ndr"]))
    with rpcserver.Server(handle, rpcserver.DORVEX_SYNTAX) as server:
        conn = dorvex.dorvex(server.binding(pace.timeout(2)))
        try:
            got = getattr(conn, method)(*args)
        except (TypeError, kelta.NTSTATUSError) as e:
            got = e
        assert server.errors == []
        return got, server.requests


def unix_ids2sids(num_ids, xids, request=None):
    v = IN["values"]
    return call("dvint_UnixIDs2Sids", v["in_domain_name"], build(v["in_domain_sid"]), num_ids, xids,
                request=request)


def test_the_parser_names_the_record():
    got, requests = call("SamLogon", 1, 2)
    assert isinstance(got, TypeError) and "dorvex_SamLogon" in str(got) and requests == 0


def test_more_ids_than_the_list_is_refused_before_sending():
    got, requests = unix_ids2sids(2, build(IN["values"]["in_xids"]))
    assert isinstance(got, kelta.NTSTATUSError) and got.args[0] == STATUS_INVALID_PARAMETER and requests == 0


def test_fewer_ids_than_the_list_sends_the_first():
    # The request must be the vector's, which holds the first ID alone; the answer carries
    # two items where one was asked for, and is refused.
    got, requests = unix_ids2sids(1, build(IN["values"]["in_xids"]) + [uid(7, 1)], bytes.fromhex(IN["ndr"]))
    assert isinstance(got, kelta.NTSTATUSError) and got.args[0] == RPC_NT_BAD_STUB_DATA and requests == 1


def test_an_answer_of_the_count_asked_for():
    (xids, sids), _ = unix_ids2sids(2, [uid(1, 1), uid(2, 2)])
    compare(xids, OUT["values"]["out_xids"])
    compare(sids, OUT["values"]["out_sids"])

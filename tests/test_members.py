"""How attributes convert, member kind by member kind, and what a failed write leaves."""
import pytest

from kelta.dcerpc import lsa, misc, netlogon, samr, security

INT_CASES = [
    # (type, attribute, value, read back) -- values the kind accepts
    (netlogon.netr_Authenticator, "timestamp", -2147483648, -2147483648),
    (netlogon.netr_Authenticator, "timestamp", -1, -1),
    (netlogon.netr_ChallengeResponse, "length", 65535, 65535),
    (netlogon.netr_GenericInfo, "length", 4294967295, 4294967295),
    (netlogon.netr_GenericInfo, "length", True, 1),
    (netlogon.netr_SendToSamBase, "message_type", 65536 + 1, 1),  # 16 bits held in 32
    (netlogon.netr_IdentityInfo, "logon_id", 2**64 - 1, 2**64 - 1),
]

INT_ERRORS = [
    # (type, attribute, value, exception, text that the message holds)
    (netlogon.netr_Authenticator, "timestamp", 2147483648, OverflowError,
     "Expected type int within range -2147483648 - 2147483647, got 2147483648"),
    (netlogon.netr_ChallengeResponse, "length", 65536, OverflowError,
     "Expected type int within range 0 - 65535, got 65536"),
    (netlogon.netr_GenericInfo, "length", 4294967296, OverflowError,
     "Expected type int within range 0 - 4294967295, got 4294967296"),
    (netlogon.netr_GenericInfo, "length", -1, OverflowError, "negative"),
    (netlogon.netr_GenericInfo, "length", 1.0, TypeError, "Expected type int"),
    (netlogon.netr_IdentityInfo, "logon_id", 2**64, OverflowError, "too big"),
]


@pytest.mark.parametrize("cls,attr,value,expected", INT_CASES)
def test_integers_read_back(cls, attr, value, expected):
    obj = cls()
    setattr(obj, attr, value)
    assert getattr(obj, attr) == expected


@pytest.mark.parametrize("cls,attr,value,exc,text", INT_ERRORS)
def test_integer_refusals_leave_the_member(cls, attr, value, exc, text):
    obj = cls()
    setattr(obj, attr, 7)
    with pytest.raises(exc, match=text):
        setattr(obj, attr, value)
    assert getattr(obj, attr) == 7


class Index:
    def __index__(self):
        return -5


@pytest.mark.parametrize("value", [2**31, -2**31 - 1, 2**63, -2**63 - 1, 2**64, 2**100, -2**100])
def test_a_status_out_of_range_is_refused_with_one_message_whatever_its_size(value):
    info, op = netlogon.netr_NETLOGON_INFO_1(), netlogon.netr_LogonGetTrustRid()
    for obj, attr in ((info, "pdc_connection_status"), (op, "result")):
        setattr(obj, attr, Index())
        with pytest.raises(OverflowError, match="^Python int too large to convert to C long$"):
            setattr(obj, attr, value)
        assert getattr(obj, attr)[0] == -5


def test_deleting_any_attribute_is_refused_and_changes_nothing():
    info = netlogon.netr_SamBaseInfo()
    info.domain_sid = security.dom_sid("S-1-5-21-1-2-3")
    for name in ("domain_sid", "rid", "account_name"):
        before = str(getattr(info, name)) if name != "account_name" else None
        with pytest.raises(AttributeError, match=f"Cannot delete NDR object: struct object->{name}$"):
            delattr(info, name)
        if before is not None:
            assert str(getattr(info, name)) == before


def test_texts():
    s = lsa.String()
    assert s.string is None
    s.string = "Zo\u00eb\ud800x"  # a lone surrogate cannot be encoded and is dropped
    assert s.string == "Zo\u00ebx"
    s.string = b"ab\x00cd"
    assert s.string == "ab"
    with pytest.raises(TypeError, match="Expected string or unicode object, got int"):
        s.string = 5
    assert s.string is None  # a failed write leaves None


# ASCII runs before, between and after other characters, one outside the 16-bit range among them.
MIXED_TEXTS = ["plain", "\u00e9t\u00e9", "ab\u00e9\U0001f600c", "\u4e2d\u6587 and more", "x" * 40 + "\u20ac"]


@pytest.mark.parametrize("text", MIXED_TEXTS)
def test_texts_go_out_as_their_utf16_units_and_come_back(text):
    units = text.encode("utf-16-le")
    n = len(units) // 2
    s = lsa.String()
    s.string = text
    packed = s.__ndr_pack__()
    word = n.to_bytes(4, "little")
    assert packed == (2 * n).to_bytes(2, "little") * 2 + bytes.fromhex("00000200") + word + bytes(4) + word + units
    back = lsa.String()
    back.__ndr_unpack__(packed)
    assert back.string == text

    call = netlogon.netr_ServerReqChallenge()  # a NUL-ended text behind a pointer
    call.in_server_name, call.in_computer_name = text, "y"
    packed = call.__ndr_pack_in__()
    assert (n + 1).to_bytes(4, "little") + bytes(4) + (n + 1).to_bytes(4, "little") + units + bytes(2) in packed
    back = netlogon.netr_ServerReqChallenge()
    back.__ndr_unpack_in__(packed)
    assert (back.in_server_name, back.in_computer_name) == (text, "y")


def test_text_that_refuses_none_keeps_its_value():
    v = netlogon.netr_OsVersionInfoEx()
    v.CSDVersion = "SP1"
    with pytest.raises(TypeError, match="got NoneType"):
        v.CSDVersion = None
    assert v.CSDVersion == "SP1"


# The two texts that refuse None read as every other text: bytes that are not UTF-8 are dropped.
def _csd_version():
    v = netlogon.netr_OsVersionInfoEx()
    return v, "CSDVersion", lambda: v.CSDVersion


def _change_log_name():
    entry = netlogon.netr_ChangeLogEntry()
    entry.flags = 8  # the name arm
    return entry, "object", lambda: entry.object


@pytest.mark.parametrize("make", [_csd_version, _change_log_name])
def test_texts_that_refuse_none_read_stored_bytes_as_utf8_ignoring_errors(make):
    obj, attr, read = make()
    assert read() is None  # a zero-filled record holds a null text
    setattr(obj, attr, b"ab\xffc\xc3\xa9")
    assert read() == "abc\u00e9"


def test_embedded_member_is_a_view_and_writes_copy():
    auth = netlogon.netr_Authenticator()
    cred = auth.cred
    cred.data = [1, 2, 3, 4, 5, 6, 7, 8]
    assert auth.cred.data == [1, 2, 3, 4, 5, 6, 7, 8]
    del auth
    assert cred.data == [1, 2, 3, 4, 5, 6, 7, 8]  # the view keeps its memory alive

    source = netlogon.netr_Credential()
    source.data = [9] * 8
    target = netlogon.netr_Authenticator()
    target.cred = source
    source.data = [0] * 8
    assert target.cred.data == [9] * 8


def test_wrong_structure_type_is_tagged_and_leaves_embedded_unchanged():
    info = netlogon.netr_NetworkInfo()
    info.identity_info.parameter_control = 5
    with pytest.raises(TypeError, match=r"^librpc/gen_ndr/py_netlogon\.cpp:\d+: Expected type "
                       r"'netlogon\.netr_IdentityInfo' for 'value' of type 'NoneType'$"):
        info.identity_info = None
    assert info.identity_info.parameter_control == 5


def test_structure_pointer_is_shared_and_fails_to_none():
    base = netlogon.netr_SamBaseInfo()
    sid = security.dom_sid("S-1-5-21-7")
    base.domain_sid = sid
    assert str(base.domain_sid) == "S-1-5-21-7"
    base.domain_sid.sub_auths = [21, 8] + [0] * 13  # shared: the source sees it
    assert sid.sub_auths[1] == 8
    with pytest.raises(TypeError, match="'security.dom_sid' for 'value' of type 'str'"):
        base.domain_sid = "S-1-5"
    assert base.domain_sid is None


def test_arrays():
    cr = netlogon.netr_ChallengeResponse()
    assert cr.data is None
    cr.data = [1, 2, 3]
    assert (cr.length, cr.data) == (0, [])  # the count member is the caller's to set
    cr.length = 3
    assert cr.data == [1, 2, 3]
    cr.data = None
    assert cr.data is None

    info = netlogon.netr_NetworkInfo()
    with pytest.raises(TypeError, match=r"Expected list of type list, length 8, got 7"):
        info.challenge = [0] * 7
    with pytest.raises(TypeError, match="'list' for 'value' of type 'tuple'"):
        info.challenge = (0,) * 8
    with pytest.raises(OverflowError, match="0 - 255, got 256"):
        info.challenge = [1] * 7 + [256]
    assert info.challenge == [1] * 7 + [0]  # the items before the failing one are written


def test_a_count_beyond_its_array_is_refused_everywhere():
    info = netlogon.netr_SamInfo3()
    info.sids = [netlogon.netr_SidAttr()]
    info.sidcount = 1000
    with pytest.raises(ValueError, match="sids"):
        info.sids
    with pytest.raises(RuntimeError):
        info.__ndr_pack__()
    assert "sids" in info.__ndr_print__()  # printing stays inside the array


def test_a_failed_list_item_leaves_nothing_undefined():
    info = netlogon.netr_SamInfo3()
    info.sidcount = 3
    with pytest.raises(TypeError, match=r"PyList_GET_ITEM\(value, sids_cntr_1\)"):
        info.sids = [netlogon.netr_SidAttr(), 5, netlogon.netr_SidAttr()]
    assert [s.attributes for s in info.sids] == [0, 0, 0]


def test_byte_buffers():
    buf = netlogon.netr_AccountBuffer()
    assert buf.blob == b""
    buf.blob = b"\x00\x01\x02"
    assert buf.blob == b"\x00\x01\x02"
    with pytest.raises(TypeError):
        buf.blob = [0, 1, 2]
    assert buf.blob == b"\x00\x01\x02"


def test_secrets_print_redacted_and_read_as_ever():
    info = netlogon.netr_SamBaseInfo()
    key = netlogon.netr_UserSessionKey()
    key.key = list(range(16))
    info.key = key
    text = info.key.__ndr_print__()
    assert "<redacted>" in text and "0001020304" not in text
    assert info.key.key == list(range(16))


@pytest.mark.parametrize("rev, auth, subs, text", [
    (1, [0, 0, 0, 0, 0, 5], [21, 0, 4294967295], "S-1-5-21-0-4294967295"),
    (255, [0, 0, 0, 0, 0, 0], [], "S-255-0"),
    (1, [0, 0, 255, 255, 255, 255], [7], "S-1-4294967295-7"),
    # An authority beyond 32 bits is written as 12 hexadecimal digits.
    (1, [0, 1, 0, 0, 0, 0], [], "S-1-0x000100000000"),
    (1, [0xAB, 0xCD, 0, 0, 0, 0x0F], [1] * 15, "S-1-0xabcd0000000f" + "-1" * 15),
])
def test_sid_text(rev, auth, subs, text):
    sid = security.dom_sid()
    sid.sid_rev_num, sid.num_auths, sid.id_auth = rev, len(subs), auth
    sid.sub_auths = subs + [0] * (15 - len(subs))
    assert str(sid) == text
    assert str(security.dom_sid(text)) == text


def test_guid_text():
    g = misc.GUID()
    g.time_low, g.time_mid, g.time_hi_and_version = 0xA, 0xB, 0xFFFF
    g.clock_seq, g.node = [0, 0xFF], [1, 2, 3, 4, 5, 0xAB]
    assert str(g) == "0000000a-000b-ffff-00ff-0102030405ab"

"""What the printed form shows: every text as valid UTF-8 whatever bytes it holds, and the
challenge responses of a network logon as secrets."""
import pytest

from kelta.dcerpc import dorvex, lsa, netlogon

N = netlogon

# A stray byte, an encoded surrogate, an overlong "/" and a sequence cut short: none is UTF-8,
# so each byte prints as \xNN; the "é" between them is UTF-8 and prints as it is.
NOT_UTF8 = b"a\xff\xed\xa0\x80\xc3\xa9\xc0\xaf\xe2\x82"
SHOWN = r'"a\xff\xed\xa0\x80é\xc0\xaf\xe2\x82"'


def print_of(obj):
    return obj.__ndr_print__() if hasattr(obj, "__ndr_print__") else obj.__ndr_print_out__()


# (type, a text member of each kind the printer shows), each written with bytes
TEXTS = [
    (lsa.String, "string"),  # a counted string
    (N.netr_DomainTrust, "netbios_name"),  # UTF-16 text behind a pointer
    (dorvex.dvint_AuthUserInfo, "username"),  # UTF-8 text
    (N.netr_GetDcName, "out_dcname"),  # text in a cell of an operation's answer
]


@pytest.mark.parametrize("cls,attr", TEXTS, ids=[f"{c.__name__}.{a}" for c, a in TEXTS])
def test_bytes_that_are_not_utf8_print_escaped(cls, attr):
    obj = cls()
    setattr(obj, attr, NOT_UTF8)
    assert f": {SHOWN}\n" in print_of(obj)


def test_a_peers_utf8_text_that_is_not_utf8_prints():
    answer = dorvex.dvint_LookupSid()
    answer.out_domain, answer.out_name = "AB", "CD"
    blob = answer.__ndr_pack_out__()
    assert blob.count(b"AB\x00") == 1
    back = dorvex.dvint_LookupSid()
    back.__ndr_unpack_out__(blob.replace(b"AB\x00", b"A\xff\x00"))
    assert 'domain: "A\\xff"\n' in back.__ndr_print_out__()


NETWORK_LOGONS = [N.netr_LogonSamLogon, N.netr_LogonSamLogonEx, dorvex.SamLogon]


@pytest.mark.parametrize("op", NETWORK_LOGONS, ids=[o.__name__ for o in NETWORK_LOGONS])
def test_challenge_responses_print_redacted_and_read_as_ever(op):
    info = N.netr_NetworkInfo()
    for response, last in ((info.nt, 0x0E), (info.lm, 0x1F)):
        response.data = [0xAB, 0xCD, last]
        response.length = response.size = 3
    request = op()
    request.in_logon_level = 2  # a network logon
    request.in_logon = info
    text = request.__ndr_print_in__()
    assert "nt: <redacted>\n" in text and "lm: <redacted>\n" in text
    assert "abcd" not in text.lower()
    assert (request.in_logon.nt.data, request.in_logon.lm.data) == ([0xAB, 0xCD, 0x0E], [0xAB, 0xCD, 0x1F])

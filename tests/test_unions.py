"""Union types: level tables, defaults, and the arm a union record holds."""
import pytest

from kelta.dcerpc import misc, netlogon, security

U = netlogon


def export(union, level, value, ctx=None):
    return union.__export__(ctx or netlogon.netr_Credential(), level, value)


def test_union_types_are_not_instantiable():
    with pytest.raises(TypeError, match="New netlogon.netr_Capabilities Objects are not supported"):
        netlogon.netr_Capabilities()


@pytest.mark.parametrize("level", [0, 8, -1, 1000])
def test_a_union_with_a_default_reads_unlisted_levels_as_none(level):
    rec = export(U.netr_LogonLevel, level, "anything at all")
    assert U.netr_LogonLevel.__import__(netlogon.netr_Credential(), level, rec) is None


def test_a_union_without_default_refuses_unlisted_levels():
    with pytest.raises(TypeError, match="^invalid union level value$"):
        export(U.netr_Capabilities, 3, 1)
    rec = export(U.netr_Capabilities, 1, 7)
    with pytest.raises(TypeError, match="^unknown union level$"):
        U.netr_Capabilities.__import__(netlogon.netr_Credential(), 3, rec)
    assert U.netr_Capabilities.__import__(netlogon.netr_Credential(), 2, rec) == 7  # one arm, two levels


def test_pointer_arms_share_and_type_errors_name_in():
    net = netlogon.netr_NetworkInfo()
    rec = export(U.netr_LogonLevel, 6, net)
    seen = U.netr_LogonLevel.__import__(netlogon.netr_Credential(), 6, rec)
    seen.identity_info.parameter_control = 9
    assert net.identity_info.parameter_control == 9
    with pytest.raises(TypeError, match="'netlogon.netr_NetworkInfo' for 'in' of type 'netlogon.netr_PasswordInfo'"):
        export(U.netr_LogonLevel, 2, netlogon.netr_PasswordInfo())
    assert U.netr_LogonLevel.__import__(netlogon.netr_Credential(), 3, export(U.netr_LogonLevel, 3, None)) is None


def test_reading_another_non_empty_arm_is_refused():
    rec = export(U.netr_Validation, 3, netlogon.netr_SamInfo3())
    with pytest.raises(TypeError, match="netr_Validation"):
        U.netr_Validation.__import__(netlogon.netr_Credential(), 2, rec)
    assert U.netr_Validation.__import__(netlogon.netr_Credential(), 1, rec) is None  # empty arm
    zero = export(U.netr_Validation, 1, None)
    for level in (2, 3, 4, 5, 6):
        assert U.netr_Validation.__import__(netlogon.netr_Credential(), level, zero) is None


def test_switch_member_drives_the_union_member():
    base = netlogon.netr_SendToSamBase()
    assert base.message is None
    base.message_type = 1
    reset = base.message
    assert str(reset.guid) == "00000000-0000-0000-0000-000000000000"
    value = netlogon.netr_SendToSamResetBadPasswordCount()
    value.guid = misc.GUID("01234567-89ab-cdef-0123-456789abcdef")
    base.message = value
    value.guid = misc.GUID("ffffffff-89ab-cdef-0123-456789abcdef")
    assert str(base.message.guid) == "01234567-89ab-cdef-0123-456789abcdef"  # copied by value
    base.message_type = 65536 + 1
    assert base.message_type == 1 and base.message is None  # the union sees all 32 bits
    base.message_type = 1
    with pytest.raises(TypeError, match="'netlogon.netr_SendToSamResetBadPasswordCount' for 'in'"):
        base.message = netlogon.netr_Credential()
    assert str(base.message.guid) == "01234567-89ab-cdef-0123-456789abcdef"


@pytest.mark.parametrize("bad_in", [netlogon.netr_Credential(), security.dom_sid("S-1-5"), None, 5])
def test_import_reads_only_records_of_its_own_union(bad_in):
    ctx = netlogon.netr_Credential()
    with pytest.raises(TypeError, match="^in needs to be a pointer to union netr_Validation!$"):
        U.netr_Validation.__import__(ctx, 3, bad_in)
    with pytest.raises(TypeError, match="^in needs to be a pointer to union netr_Validation!$"):
        U.netr_Validation.__import__(ctx, 3, export(U.netr_LogonLevel, 2, None))


def test_an_exported_union_stays_whole_when_its_context_goes():
    ctx = netlogon.netr_Authenticator().cred  # any wrapper serves, an embedded member's too
    info = netlogon.netr_SamInfo3()
    info.base.rid = 1234
    rec = export(U.netr_Validation, 3, info, ctx=ctx)
    del ctx, info
    assert U.netr_Validation.__import__(netlogon.netr_Credential(), 3, rec).base.rid == 1234


def test_an_arm_read_in_place_keeps_its_union_record_alive():
    value = netlogon.netr_SendToSamResetBadPasswordCount()
    value.guid = misc.GUID("01234567-89ab-cdef-0123-456789abcdef")
    rec = export(U.netr_SendToSamMessage, 1, value, ctx=netlogon.netr_Credential())
    arm = U.netr_SendToSamMessage.__import__(netlogon.netr_Credential(), 1, rec)
    del rec, value  # the record's exporter and the mem_ctx given to __import__ are gone too
    assert str(arm.guid) == "01234567-89ab-cdef-0123-456789abcdef"

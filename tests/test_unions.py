"""Union types: level tables, defaults, and the arm a union record holds."""
import re

import pytest

from kelta.dcerpc import dorvex, lsa, misc, netlogon, security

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


def test_export_returns_a_generic_talloc_object():
    import talloc

    rec = export(U.netr_Capabilities, 1, 7)
    assert isinstance(rec, talloc.GenericObject)
    assert U.netr_Capabilities.__import__(netlogon.netr_Credential(), 1, rec) == 7


# A module that takes its union type from another reads and writes the union through that
# type's class methods, so a subclass put in its place is honoured, its overrides included.
SUBCLASS_BODIES = {
    "inherits": "pass",
    "overrides": """
        @classmethod
        def __import__(cls, mem_ctx, level, in_):
            calls.append(("import", level))
            return super().__import__(mem_ctx, level, in_)

        @classmethod
        def __export__(cls, mem_ctx, level, in_):
            calls.append(("export", level))
            return super().__export__(mem_ctx, level, in_)
    """,
}


@pytest.mark.parametrize("body", SUBCLASS_BODIES)
def test_a_fetched_union_type_replaced_by_a_subclass_reads_and_writes_arms(body):
    import subprocess
    import sys
    import textwrap

    code = textwrap.dedent("""
        from kelta.dcerpc import netlogon
        calls = []
        class Sub(netlogon.netr_Validation):
    """) + textwrap.indent(textwrap.dedent(SUBCLASS_BODIES[body]), "    ") + textwrap.dedent("""
        netlogon.netr_Validation = Sub
        from kelta.dcerpc import dorvex
        v = dorvex.dvint_Validation()
        v.level = 2
        info = netlogon.netr_SamInfo2()
        info.base.rid = 77
        v.validation = info
        print(v.validation.base.rid, v.validation.base.rid, calls)
    """)
    child = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert child.returncode == 0, child.stderr[-3000:]
    calls = "[('export', 2), ('import', 2), ('import', 2)]" if body == "overrides" else "[]"
    assert child.stdout.split("\n")[0] == f"77 77 {calls}"


GUID_TEXT = "01234567-89ab-cdef-0123-456789abcdef"


def _sid_through(view):
    view.sid_rev_num, view.num_auths, view.id_auth = 1, 2, [0, 0, 0, 0, 0, 5]
    view.sub_auths = [21, 7] + [0] * 13


def _reset_count():
    value = netlogon.netr_SendToSamResetBadPasswordCount()
    value.guid = misc.GUID(GUID_TEXT)
    return value


def _large(text):
    value = lsa.StringLarge()
    value.string = text
    return value


def _trust_domain(view):
    view.netbios_name.string = "EXAMPLE"
    view.sid = security.dom_sid("S-1-5-21-7")


def _trust_bytes(view):
    view.length = 3
    view.data = [1, 2, 3]


def _whole_trust_bytes():
    value = lsa.ForestTrustBytes()
    _trust_bytes(value)
    return value


def _whole_trust_domain():
    value = lsa.ForestTrustDomain()
    _trust_domain(value)
    return value


# (record type, switch member, level, union member, write through the arm's view, the same
#  value written whole, a text the printed form shows)
HELD_BY_VALUE = [
    (netlogon.netr_SendToSamBase, "message_type", 1, "message",
     lambda v: setattr(v, "guid", misc.GUID(GUID_TEXT)), _reset_count, GUID_TEXT),
    (netlogon.netr_ChangeLogEntry, "flags", 4, "object", _sid_through,
     lambda: security.dom_sid("S-1-5-21-7"), "S-1-5-21-7"),
    (lsa.ForestTrustRecord, "type", 0, "data", lambda v: setattr(v, "string", "example.com"),
     lambda: _large("example.com"), "example.com"),
    (lsa.ForestTrustRecord, "type", 2, "data", _trust_domain, _whole_trust_domain, "EXAMPLE"),
    (lsa.ForestTrustRecord, "type", 9, "data", _trust_bytes, _whole_trust_bytes, "length: 3"),
]


@pytest.mark.parametrize("cls,switch,level,member,through_view,whole,shown", HELD_BY_VALUE)
def test_a_write_through_an_arm_view_is_what_packs_and_prints(cls, switch, level, member, through_view,
                                                               whole, shown):
    viewed, assigned = cls(), cls()
    for rec in (viewed, assigned):
        setattr(rec, switch, level)
    through_view(getattr(viewed, member))
    setattr(assigned, member, whole())
    assert viewed.__ndr_pack__() == assigned.__ndr_pack__()
    assert viewed.__ndr_print__() == assigned.__ndr_print__()
    assert shown in viewed.__ndr_print__()
    again = cls()
    again.__ndr_unpack__(viewed.__ndr_pack__())
    assert again.__ndr_print__() == viewed.__ndr_print__()


def test_a_write_through_an_arm_view_survives_a_copy_by_value():
    entry = netlogon.netr_ChangeLogEntry()
    entry.flags = 4
    _sid_through(entry.object)
    redo = netlogon.netr_DatabaseRedo()
    redo.in_change_log_entry = entry
    del entry
    assert str(redo.in_change_log_entry.object) == "S-1-5-21-7"
    assert "S-1-5-21-7" in redo.__ndr_print_in__()

    # An operation record holding a structure that holds the union: views all the way down.
    send = dorvex.SendToSam()
    send.in_message.message_type = 1
    send.in_message.message.guid = misc.GUID(GUID_TEXT)
    base = netlogon.netr_SendToSamBase()
    base.message_type = 1
    base.message = _reset_count()
    assert base.__ndr_pack__() in send.__ndr_pack_in__()


def test_an_arm_view_read_then_a_level_without_arm_packs_and_prints_nothing():
    base = netlogon.netr_SendToSamBase()
    base.message_type = 1
    base.message.guid = misc.GUID(GUID_TEXT)
    base.message_type = 0
    empty = netlogon.netr_SendToSamBase()
    assert base.__ndr_pack__() == empty.__ndr_pack__()
    assert base.__ndr_print__() == empty.__ndr_print__()


def _tag_of(write):
    with pytest.raises(TypeError) as e:
        write()
    match = re.match(r"^(librpc/gen_ndr/py_\w+\.cpp:\d+): Expected type ", str(e.value))
    assert match, str(e.value)
    return match.group(1)


def _exporting(union, level):
    return lambda: export(union, level, 5)


# Sites whose type errors carry a tag: union exports, arm by arm and union by union, beside
# attribute setters and list items of structures and operation records.
TAGGED_SITES = [
    _exporting(U.netr_LogonLevel, 1), _exporting(U.netr_LogonLevel, 2), _exporting(U.netr_LogonLevel, 4),
    _exporting(U.netr_Validation, 2), _exporting(U.netr_Validation, 3), _exporting(U.netr_DomainInfo, 1),
    _exporting(U.netr_DomainInfo, 2), _exporting(U.netr_SendToSamMessage, 1),
    _exporting(U.netr_ChangeLogObject, 4), _exporting(U.netr_DELTA_UNION, 1),
    _exporting(U.netr_DELTA_ID_UNION, 13), _exporting(lsa.ForestTrustData, 2),
    lambda: setattr(netlogon.netr_Authenticator(), "cred", 5),
    lambda: setattr(netlogon.netr_SamInfo3(), "sids", 5),
    lambda: setattr(netlogon.netr_SamInfo3(), "sids", [5]),
    lambda: setattr(netlogon.netr_LogonSamLogon(), "in_credential", 5),
    lambda: setattr(netlogon.netr_LogonSamLogon(), "in_return_authenticator", 5),
]


def test_every_site_has_its_own_source_location_tag():
    tags = [_tag_of(write) for write in TAGGED_SITES]
    assert len(set(tags)) == len(tags), tags


# One level for each distinct arm of each union, from its level table, and a level that
# selects the empty arm where the union has one.
ARM_LEVELS = {
    "netr_ChangeLogObject": ([4, 8], 0),
    "netr_DELTA_UNION": ([1, 2, 4, 5, 8, 9, 12, 13, 14, 16, 18, 20, 22], 3),
    "netr_DELTA_ID_UNION": ([1, 13, 18], 0),
    "netr_Validation": ([2, 3, 4, 5, 6], 0),
    "ForestTrustData": ([0, 2, 3], None),
    "netr_CONTROL_QUERY_INFORMATION": ([1, 2, 3, 4], 0),
    "netr_CONTROL_DATA_INFORMATION": ([5, 0xFFFE], 0),
    "netr_LogonLevel": ([1, 2, 4], 0),
    "netr_DomainInfo": ([1, 2], None),
}

# Every union member whose union has two arms or more: (record type, member, switch member,
# union, the direction packing and printing take).
UNION_MEMBERS = [
    (netlogon.netr_ChangeLogEntry, "object", "flags", "netr_ChangeLogObject", ""),
    (netlogon.netr_DELTA_ENUM, "delta_union", "delta_type", "netr_DELTA_UNION", ""),
    (netlogon.netr_DELTA_ENUM, "delta_id_union", "delta_type", "netr_DELTA_ID_UNION", ""),
    (dorvex.dvint_Validation, "validation", "level", "netr_Validation", ""),
    (dorvex.dvint_PamAuthCrapValidation, "validation", "level", "netr_Validation", ""),
    (lsa.ForestTrustRecord, "data", "type", "ForestTrustData", ""),
    (netlogon.netr_LogonControl, "out_query", "in_level", "netr_CONTROL_QUERY_INFORMATION", "_out"),
    (netlogon.netr_LogonControl2, "in_data", "in_function_code", "netr_CONTROL_DATA_INFORMATION", "_in"),
    (netlogon.netr_LogonControl2, "out_query", "in_level", "netr_CONTROL_QUERY_INFORMATION", "_out"),
    (netlogon.netr_LogonControl2Ex, "in_data", "in_function_code", "netr_CONTROL_DATA_INFORMATION", "_in"),
    (netlogon.netr_LogonControl2Ex, "out_query", "in_level", "netr_CONTROL_QUERY_INFORMATION", "_out"),
    (dorvex.LogonControl, "in_data", "in_function_code", "netr_CONTROL_DATA_INFORMATION", "_in"),
    (dorvex.LogonControl, "out_query", "in_level", "netr_CONTROL_QUERY_INFORMATION", "_out"),
    (dorvex.SamLogon, "in_logon", "in_logon_level", "netr_LogonLevel", "_in"),
    (dorvex.SamLogon, "out_validation", "in_validation_level", "netr_Validation", "_out"),
    (netlogon.netr_LogonSamLogon, "in_logon", "in_logon_level", "netr_LogonLevel", "_in"),
    (netlogon.netr_LogonSamLogon, "out_validation", "in_validation_level", "netr_Validation", "_out"),
    (netlogon.netr_LogonSamLogoff, "in_logon", "in_logon_level", "netr_LogonLevel", "_in"),
    (netlogon.netr_LogonSamLogonEx, "in_logon", "in_logon_level", "netr_LogonLevel", "_in"),
    (netlogon.netr_LogonSamLogonEx, "out_validation", "in_validation_level", "netr_Validation", "_out"),
    (netlogon.netr_LogonSamLogonWithFlags, "in_logon", "in_logon_level", "netr_LogonLevel", "_in"),
    (netlogon.netr_LogonSamLogonWithFlags, "out_validation", "in_validation_level", "netr_Validation", "_out"),
    (netlogon.netr_LogonGetDomainInfo, "out_info", "in_level", "netr_DomainInfo", "_out"),
]


def _outcome(call):
    try:
        return call()
    except Exception as e:  # the refusal itself is what must match
        return type(e), e.args


def _arm_pairs():
    for cls, member, switch, union, side in UNION_MEMBERS:
        levels, _ = ARM_LEVELS[union]
        for first in levels:
            for then in levels:
                if first != then:
                    yield pytest.param(cls, member, switch, union, side, first, then,
                                       id=f"{cls.__name__}.{member}-{first}-{then}")


@pytest.mark.parametrize("cls,member,switch,union,side,first,then", list(_arm_pairs()))
def test_reading_an_arm_changes_nothing_a_record_packs_or_prints(cls, member, switch, union, side, first,
                                                                  then):
    _, empty = ARM_LEVELS[union]
    # A union behind a pointer needs a record to read: one written where the level selects no
    # arm, which holds none, or else one written with an empty value. (Asked of a record of its
    # own: a read is what the test is about.)
    start = first if empty is None else empty
    probe = cls()
    setattr(probe, switch, start)
    behind_pointer = getattr(probe, member) is None
    records = []
    for read in (True, False):
        rec = cls()
        setattr(rec, switch, start)
        if behind_pointer:
            setattr(rec, member, None)
        setattr(rec, switch, first)
        if read:
            getattr(rec, member)
        setattr(rec, switch, then)
        records.append(rec)
    read, never = records
    shown = _outcome(lambda: getattr(read, member))
    assert type(shown) is type(_outcome(lambda: getattr(never, member)))
    # A record without methods of its own packs and prints as a copy inside an answer.
    if not hasattr(cls, "__ndr_pack__") and not side:
        read, never, side = _in_an_answer(read), _in_an_answer(never), "_out"
    assert _outcome(getattr(read, f"__ndr_pack{side}__")) == _outcome(getattr(never, f"__ndr_pack{side}__"))
    assert _outcome(getattr(read, f"__ndr_print{side}__")) == _outcome(getattr(never, f"__ndr_print{side}__"))


def _in_an_answer(delta):
    deltas = netlogon.netr_DELTA_ENUM_ARRAY()
    deltas.num_deltas, deltas.delta_enum = 1, [delta]
    answer = netlogon.netr_DatabaseDeltas()
    answer.out_delta_enum_array = deltas
    return answer


@pytest.mark.parametrize("cls,switch,level,member,through_view,other", [
    (netlogon.netr_ChangeLogEntry, "flags", 4, "object", _sid_through, 8),
    (lsa.ForestTrustRecord, "type", 0, "data", lambda v: setattr(v, "string", "example.com"), 2),
    (lsa.ForestTrustRecord, "type", 2, "data", _trust_domain, 7),
    (lsa.ForestTrustRecord, "type", 9, "data", _trust_bytes, 1),
])
def test_an_arm_written_through_its_view_is_refused_under_another_arms_level(cls, switch, level, member,
                                                                              through_view, other):
    rec = cls()
    setattr(rec, switch, level)
    through_view(getattr(rec, member))
    packed = rec.__ndr_pack__()
    setattr(rec, switch, other)
    for refused in (rec.__ndr_pack__, rec.__ndr_print__):
        with pytest.raises(RuntimeError) as e:
            refused()
        assert e.value.args == (10, "union holds an arm other than its level selects")
    with pytest.raises(TypeError, match=r"holds its \w+ arm, not the \w+ arm of level"):
        getattr(rec, member)
    setattr(rec, switch, level)
    assert rec.__ndr_pack__() == packed


# ---- the latest write decides the arm ---------------------------------------------------
#
# Each case writes arms of one union in turn, through views taken before and by assignment,
# and ends on a write of `arm` at `level`; `alone` makes a record given that last write only.
# The union then holds that arm as if nothing had come before: it reads, packs and prints as
# `alone` does under its level, refuses under the levels of the other arms, and holds no more
# memory than `alone` (what the earlier writes put in the other arms is given up).

def _domain_blob():
    value = lsa.ForestTrustDomain()
    _trust_domain(value)
    return value.__ndr_pack__()


def _name_then_domain_view(r):
    r.type = 2
    v = r.data
    r.type = 0
    r.data = _large("alice")
    v.dns_name = _large("d.example")


def _domain_view_then_bytes_view(r):
    r.type = 2
    domain = r.data
    r.type = 9
    data = r.data
    domain.netbios_name.string = "EXAMPLE"
    domain.sid = security.dom_sid("S-1-5-21-7")
    data.length = 3


def _bytes_view_then_domain_view(r):
    r.type = 9
    data = r.data
    r.type = 2
    domain = r.data
    _trust_bytes(data)
    domain.netbios_name.string = "EXAMPLE"


def _nested_view_outliving_the_arm_view(r):
    r.type = 2
    name = r.data.netbios_name  # the view of the arm itself is gone at once
    r.type = 9
    r.data = _whole_trust_bytes()
    name.string = "EXAMPLE"


def _unpack_into_an_arm_view(r):
    r.type = 2
    v = r.data
    r.type = 0
    r.data = _large("alice")
    v.__ndr_unpack__(_domain_blob())


def _unpack_into_a_nested_view(r):
    r.type = 2
    name = r.data.dns_name
    r.type = 0
    r.data = _large("alice")
    name.__ndr_unpack__(_large("d.example").__ndr_pack__())


def _sid_write_then_zero(e):
    e.flags = 4
    s = e.object
    e.flags = 8
    e.object = "nm"
    s.sid_rev_num = 1
    s.sid_rev_num = 0  # only zeros: the SID arm the write before gave stays


def _sid_items_after_a_name(e):
    e.flags = 4
    s = e.object
    e.flags = 8
    e.object = "nm"
    s.id_auth = [0, 0, 0, 0, 0, 5]


def _aimed_into(e):
    holder = netlogon.netr_SamBaseInfo()
    holder.domain_sid = e.object  # a pointer into the SID arm, whose view goes at once
    return holder


def _a_pointer_into_the_arm(e):
    e.flags = 4
    holder = _aimed_into(e)
    e.flags = 8
    e.object = "nm"
    holder.domain_sid.sid_rev_num = 1  # a view read through the pointer, none of the arm alive


def _alone(cls, switch, level, write):
    def make():
        rec = cls()
        setattr(rec, switch, level)
        write(rec)
        return rec
    return make


def _domain_alone(r):
    r.data.dns_name = _large("d.example")


LATEST_WRITES = {
    "a view written after an assignment": (
        lsa.ForestTrustRecord, "type", "data", _name_then_domain_view, 2, "domain", [0, 9],
        _alone(lsa.ForestTrustRecord, "type", 2, _domain_alone)),
    "two views written in turn": (
        lsa.ForestTrustRecord, "type", "data", _domain_view_then_bytes_view, 9, "bytes", [0, 2],
        _alone(lsa.ForestTrustRecord, "type", 9, lambda r: setattr(r.data, "length", 3))),
    "two views written in the other turn": (
        lsa.ForestTrustRecord, "type", "data", _bytes_view_then_domain_view, 2, "domain", [0, 9],
        _alone(lsa.ForestTrustRecord, "type", 2, lambda r: setattr(r.data.netbios_name, "string", "EXAMPLE"))),
    "a nested view that outlives the arm's view": (
        lsa.ForestTrustRecord, "type", "data", _nested_view_outliving_the_arm_view, 2, "domain", [0, 9],
        _alone(lsa.ForestTrustRecord, "type", 2, lambda r: setattr(r.data.netbios_name, "string", "EXAMPLE"))),
    "an unpack into an arm's view": (
        lsa.ForestTrustRecord, "type", "data", _unpack_into_an_arm_view, 2, "domain", [0, 9],
        _alone(lsa.ForestTrustRecord, "type", 2, lambda r: r.data.__ndr_unpack__(_domain_blob()))),
    "an unpack into a nested view": (
        lsa.ForestTrustRecord, "type", "data", _unpack_into_a_nested_view, 2, "domain", [0, 9],
        _alone(lsa.ForestTrustRecord, "type", 2,
               lambda r: r.data.dns_name.__ndr_unpack__(_large("d.example").__ndr_pack__()))),
    "a write other than zero, then zero": (
        netlogon.netr_ChangeLogEntry, "flags", "object", _sid_write_then_zero, 4, "object_sid", [8],
        _alone(netlogon.netr_ChangeLogEntry, "flags", 4, lambda e: setattr(e.object, "sid_rev_num", 0))),
    "a fixed array inside an arm": (
        netlogon.netr_ChangeLogEntry, "flags", "object", _sid_items_after_a_name, 4, "object_sid", [8],
        _alone(netlogon.netr_ChangeLogEntry, "flags", 4,
               lambda e: setattr(e.object, "id_auth", [0, 0, 0, 0, 0, 5]))),
    "a view that a pointer into the arm gives": (
        netlogon.netr_ChangeLogEntry, "flags", "object", _a_pointer_into_the_arm, 4, "object_sid", [8],
        _alone(netlogon.netr_ChangeLogEntry, "flags", 4,
               lambda e: setattr(_aimed_into(e).domain_sid, "sid_rev_num", 1))),
}


@pytest.mark.parametrize("case", LATEST_WRITES)
def test_the_latest_write_decides_the_arm(case):
    import talloc

    cls, switch, member, writes, level, arm, others, alone = LATEST_WRITES[case]
    rec, expected = cls(), alone()
    writes(rec)
    setattr(rec, switch, level)
    assert getattr(rec, member).__ndr_pack__() == getattr(expected, member).__ndr_pack__()
    assert rec.__ndr_pack__() == expected.__ndr_pack__()
    assert rec.__ndr_print__() == expected.__ndr_print__()
    assert talloc.total_blocks(rec) == talloc.total_blocks(expected)
    for other in others:
        setattr(rec, switch, other)
        with pytest.raises(TypeError, match=f"holds its {arm} arm"):
            getattr(rec, member)
        for refused in (rec.__ndr_pack__, rec.__ndr_print__):
            with pytest.raises(RuntimeError) as e:
                refused()
            assert e.value.args == (10, "union holds an arm other than its level selects")

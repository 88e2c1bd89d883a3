"""Module start-up: constants, registered types, bases, and failure when a sibling is missing."""
import pathlib
import subprocess
import sys
import textwrap

import pytest
import talloc
from kelta.dcerpc import base, misc, netlogon

CONSTANTS = [
    ("NETLOGON_NEG_128BIT", 0x4000), ("NETLOGON_NEG_SCHANNEL", 0x40000000),
    ("DSGETDC_VALID_FLAGS", -1071644687), ("NETLOGON_PASSWORD_VERSION_NUMBER_PRESENT", 0x2231968),
    ("MSV1_0_SUBAUTHENTICATION_DLL_EX", 0x100000), ("NetlogonServiceTransitiveInformation", 7),
    ("NETR_DELTA_MODIFY_COUNT", 0x16), ("NETLOGON_CONTROL_BREAKPOINT", 0xFFFF),
    ("DS_RETURN_FLAT_NAME", 0x80000000), ("DS_DNS_FOREST_ROOT", 0x80000000),
    ("NlDnsRecordName", 6), ("SendToSamResetSmartCardPassword", 4),
]


def test_constants():
    for name, value in CONSTANTS:
        assert getattr(netlogon, name) == value, name
    assert netlogon.NETLOGON_NEG_128BIT == netlogon.NETLOGON_NEG_STRONG_KEYS
    public = [n for n in dir(netlogon) if not n.startswith("__")]
    ints = [n for n in public if isinstance(getattr(netlogon, n), int)]
    types = [n for n in public if isinstance(getattr(netlogon, n), type)]
    assert (len(ints), len(types), len(public)) == (226, 133, 359)


def test_registration_and_bases():
    assert netlogon.abstract_syntax is netlogon.netlogon_abstract_syntax
    assert netlogon.server_pipe_state.__name__ == "server_pipe_state"
    assert netlogon.server_pipe_state.__module__ == "netlogon"
    assert not hasattr(netlogon, "netlogon_server_pipe_state")
    assert netlogon.__doc__ == "netlogon DCE/RPC"
    for name in ("netr_Authenticator", "netr_Validation", "netr_LogonSamLogon", "netr_Unused47"):
        assert getattr(netlogon, name).__bases__ == (talloc.BaseObject,)
    assert netlogon.netlogon.__bases__ == (base.ClientConnection,)
    assert netlogon.netlogon_abstract_syntax.__bases__ == (misc.ndr_syntax_id,)
    assert netlogon.netr_Credential.data.__doc__ == "KORV-generated element of base type uint8"


def test_a_missing_sibling_ends_the_import_with_its_error():
    code = ("import sys; sys.modules['kelta.dcerpc.base'] = None\n"
            "try:\n    import kelta.dcerpc.netlogon\nexcept ImportError as e:\n    print('refused', 'base' in str(e))\n"
            "print('misc' in sys.modules or 'kelta.dcerpc.misc' in sys.modules)")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    assert out[:2] == ["refused", "True"]


def run_child(code):
    """Runs `code` in a fresh interpreter (start-up runs once per process) and returns its lines."""
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True)
    assert child.returncode == 0, child.stderr[-3000:]
    return child.stdout.splitlines()


# (module imported, replacement made first, the TypeError that refuses it)
WRONG_FETCHES = [
    ("netlogon", "lsa.SidArray = 5", "kelta.dcerpc.lsa.SidArray must be a type, not int"),
    ("dorvex", "lsa.SidArray = 5", "kelta.dcerpc.lsa.SidArray must be a type, not int"),
    ("dorvex", "lsa.SidArray = misc.GUID",
     "kelta.dcerpc.lsa.SidArray must be lsa.SidArray or a subclass of it, not misc.GUID"),
    ("dorvex", "netlogon.netr_Validation = netlogon.netr_LogonLevel",
     "kelta.dcerpc.netlogon.netr_Validation must be netlogon.netr_Validation or a subclass of it, "
     "not netlogon.netr_LogonLevel"),
    ("netlogon", "misc.ndr_syntax_id = misc.GUID",
     "kelta.dcerpc.misc.ndr_syntax_id must be misc.ndr_syntax_id or a subclass of it, not misc.GUID"),
    ("netlogon", "base.ClientConnection = object",
     "kelta.dcerpc.base.ClientConnection must be kelta.dcerpc.base.ClientConnection or a subclass of it, "
     "not object"),
    ("netlogon", "talloc.BaseObject = list",
     "talloc.BaseObject must be talloc.BaseObject or a subclass of it that wraps no record, not list"),
    ("netlogon", "talloc.BaseObject = misc.GUID",
     "talloc.BaseObject must be talloc.BaseObject or a subclass of it that wraps no record, not misc.GUID"),
]


@pytest.mark.parametrize("module,replacement,message", WRONG_FETCHES)
def test_a_fetched_attribute_that_is_not_its_type_is_refused_and_start_up_can_run_again(module, replacement,
                                                                                        message):
    out = run_child(f"""
        import sys, talloc
        from kelta.dcerpc import base, lsa, misc
        if "{module}" == "dorvex":
            from kelta.dcerpc import netlogon
        target, attr = "{replacement}".split(" = ")[0].split(".")
        owner = sys.modules.get("kelta.dcerpc." + target) or sys.modules[target]
        kept = getattr(owner, attr)
        {replacement}
        try:
            from kelta.dcerpc import {module}
        except TypeError as e:
            print(e)
        print("kelta.dcerpc.{module}" in sys.modules)
        setattr(owner, attr, kept)
        from kelta.dcerpc import {module} as m
        print(type(m.{"dvint_LookupSids().in_sids" if module == "dorvex" else "netr_SamInfo3().sids"}).__name__)
    """)
    assert out == [message, "False", "SidArray" if module == "dorvex" else "NoneType"]


def test_each_module_wraps_with_the_types_it_fetched_and_changes_no_other():
    out = run_child("""
        from kelta.dcerpc import misc, security, lsa
        class G(misc.GUID): pass
        class D(security.dom_sid): pass
        real_guid, real_sid = misc.GUID, security.dom_sid
        misc.GUID, security.dom_sid = G, D
        from kelta.dcerpc import netlogon
        misc.GUID, security.dom_sid = real_guid, real_sid
        from kelta.dcerpc import dorvex
        trust, domain = netlogon.netr_DomainTrust(), lsa.RefDomain()
        trust.sid, domain.sid = D("S-1-5-21-1"), real_sid("S-1-5-21-2")
        for value in (trust.guid, trust.sid, dorvex.dvint_Principal().sid, misc.ndr_syntax_id().uuid, domain.sid):
            print(type(value).__name__)
    """)
    assert out == ["G", "D", "dom_sid", "GUID", "dom_sid"]


def test_start_up_fetches_each_attribute_once():
    out = run_child("""
        import collections, sys, types
        counts = collections.Counter()
        class Counting(types.ModuleType):
            def __init__(self, real):
                super().__init__(real.__name__)
                object.__setattr__(self, "real", real)
            def __getattribute__(self, name):
                real = object.__getattribute__(self, "real")
                if name not in ("__dict__", "__class__", "__spec__", "__name__"):
                    counts[(real.__name__, name)] += 1
                return getattr(real, name)
        import talloc
        from kelta.dcerpc import base, lsa, misc, samr, security
        for m in (talloc, base, misc):
            sys.modules[m.__name__] = Counting(m)
        from kelta.dcerpc import netlogon
        print(sorted((n, k) for (m, n), k in counts.items()))
    """)
    assert out == ["[('BaseObject', 1), ('ClientConnection', 1), ('GUID', 1), ('ndr_syntax_id', 1)]"]


# (step at which readying fails, the attribute replaced by a Python subclass, which Python
# refuses as the base of a static type)
FAILED_READYING = [
    ("netlogon", "talloc", "BaseObject", "netlogon.netr_UasInfo"),
    ("netlogon", "kelta.dcerpc.base", "ClientConnection", "netlogon.netlogon"),
    ("netlogon", "kelta.dcerpc.misc", "ndr_syntax_id", "netlogon.netlogon_abstract_syntax"),
    ("dorvex", "kelta.dcerpc.base", "ClientConnection", "dorvex.dorvex"),
]


@pytest.mark.parametrize("module,owner,attr,failing", FAILED_READYING)
def test_an_import_after_a_failed_readying_fails_alike_then_succeeds(module, owner, attr, failing):
    out = run_child(f"""
        import importlib, sys
        from kelta.dcerpc import base, lsa, misc, samr, security
        if "{module}" == "dorvex":
            from kelta.dcerpc import netlogon
        owner = importlib.import_module("{owner}")
        real = getattr(owner, "{attr}")
        setattr(owner, "{attr}", type("Sub", (real,), {{"__slots__": ()}}))
        for attempt in range(2):
            try:
                importlib.import_module("kelta.dcerpc.{module}")
            except TypeError as e:
                print(e)
        setattr(owner, "{attr}", real)
        m = importlib.import_module("kelta.dcerpc.{module}")
        conn, syntax = getattr(m, "{module}"), m.abstract_syntax
        print(conn.__bases__[0].__name__, syntax.__bases__[0].__name__, syntax().if_version)
        print(len([n for n in vars(conn) if not n.startswith("_")]))
        if "{module}" == "netlogon":
            a = m.netr_Authenticator()
            a.timestamp = 5
            print(a.timestamp, m.netr_UasInfo.__bases__[0].__name__, len(a.__ndr_pack__()))
    """)
    refusal = f"type '{failing}' is not dynamically allocated but its base type 'Sub' is dynamically allocated"
    assert out[:2] == [refusal, refusal]
    assert out[2] == "ClientConnection ndr_syntax_id 1"
    assert out[3] == ("32" if module == "dorvex" else "45")
    if module == "netlogon":
        assert out[4] == "5 BaseObject 12"


def test_the_method_tables_are_exported_rows():
    import ctypes

    class Row(ctypes.Structure):
        _fields_ = [("name", ctypes.c_char_p), ("doc", ctypes.c_char_p), ("call", ctypes.c_void_p),
                    ("pack", ctypes.c_void_p), ("unpack", ctypes.c_void_p), ("opnum", ctypes.c_uint32),
                    ("table", ctypes.c_void_p)]

    from kelta.dcerpc import dorvex
    lib = ctypes.CDLL(netlogon.__file__)
    for module, symbol, count in ((netlogon, "py_ndr_netlogon_methods", 45), (dorvex, "py_ndr_dorvex_methods", 32)):
        rows = ctypes.cast(getattr(lib, symbol), ctypes.POINTER(Row))
        names = []
        while rows[len(names)].name:
            row = rows[len(names)]
            conn_method = getattr(getattr(module, module.__name__.split(".")[-1]), row.name.decode())
            assert conn_method.__doc__ == row.doc.decode() and row.call and row.pack and row.unpack
            names.append((row.name.decode(), row.opnum))
        assert len(names) == count and names == sorted(names, key=lambda n: n[1])
        end = rows[count]
        assert not (end.doc or end.call or end.pack or end.unpack or end.opnum or end.table)
    assert names[27] == ("SamLogon", 27)


def attribute_docs():
    """Every attribute of the netlogon and dorvex types, in each type's order, with the base type
    that its doc string names: {python type name: [(attribute, base type), ...]}."""
    docs = {}
    path = pathlib.Path(__file__).parent / "data" / "attribute_docs.tsv"
    for line in path.read_text().splitlines():
        type_name, attribute, base_type = line.split("\t")
        docs.setdefault(type_name, []).append((attribute, base_type))
    return docs


def test_every_attribute_names_its_base_type_in_order():
    from kelta.dcerpc import dorvex
    modules = {"netlogon": netlogon, "dorvex": dorvex}
    docs = attribute_docs()
    listed = set()
    for module_name, module in modules.items():
        for name in dir(module):
            t = getattr(module, name)
            if isinstance(t, type) and any(type(v).__name__ == "getset_descriptor" for v in vars(t).values()):
                listed.add(f"{module_name}.{t.__name__}")
    assert listed == set(docs)
    for type_name, attributes in docs.items():
        module_name, name = type_name.split(".")
        t = getattr(modules[module_name], name)
        got = [(k, v.__doc__) for k, v in vars(t).items() if type(v).__name__ == "getset_descriptor"]
        want = [(a, ("KORV-generated element of type " if a == "result" else "KORV-generated element of base type ") + b)
                for a, b in attributes]
        assert got == want, type_name

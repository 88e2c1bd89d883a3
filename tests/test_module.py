"""Module start-up: constants, registered types, bases, and failure when a sibling is missing."""
import subprocess
import sys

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

"""Faults that the random walk (test_random_walk.py) found, each as the few lines that show it.

Every case runs in a child interpreter, so that a crash fails its own test only, and the
child's stderr is searched for sanitizer reports. Memory that is never given back is
measured with the allocator's own count over many rounds in the normal build; under the
sanitizer build LeakSanitizer reports it when the child exits.
"""
import os
import subprocess
import sys
import textwrap

import pytest

SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")

PRELUDE = """\
import ctypes, gc, sys
from kelta.dcerpc import netlogon

class _Info(ctypes.Structure):
    _fields_ = [(n, ctypes.c_size_t) for n in ("arena", "ordblks", "smblks", "hblks", "hblkhd",
                                                "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]
_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = _Info

def kept_per_round(one_round, rounds=2000):
    '''Bytes the allocator holds after each round, once the first rounds warmed up.'''
    for _ in range(100):
        one_round()
    gc.collect()
    before = _libc.mallinfo2().uordblks
    for _ in range(rounds):
        one_round()
    gc.collect()
    return (_libc.mallinfo2().uordblks - before) / rounds
"""


class Kept(AssertionError):
    """Memory that a round took and never gave back."""


def run_child(body):
    code = PRELUDE + textwrap.dedent(body)
    proc = subprocess.run([sys.executable, "-P", "-c", code], capture_output=True, text=True, timeout=300)
    report = proc.stderr
    if "LeakSanitizer: detected memory leaks" in report:
        raise Kept(report[-4000:])
    assert proc.returncode == 0 and "Sanitizer" not in report and "runtime error" not in report, report[-4000:]
    return proc.stdout


def assert_nothing_kept(body):
    """`body` defines one_round(); every round must give back all it took."""
    out = run_child(textwrap.dedent(body) + "\nprint(kept_per_round(one_round))\n")
    kept = float(out.split()[-1])
    # The sanitizer's allocator keeps no such count; its leak check runs when the child exits.
    if not SANITIZED and kept >= 16:
        raise Kept("%.0f bytes are never given back per round" % kept)


@pytest.mark.xfail(raises=Kept, strict=True, reason="open: a union record hung inside its arm's target forms a cycle")
def test_a_union_record_made_inside_the_record_its_arm_points_to_is_freed():
    # walk seeds 251, 382, 433, 443: mem_ctx lies inside the very record the pointer arm
    # names, so the union record, a child of that record, also holds a link to it. Which
    # Python object goes first decides whether talloc can ever free the pair.
    assert_nothing_kept("""
        def one_round():
            info = netlogon.netr_PasswordInfo()
            inside = info.identity_info.domain_name
            try:
                rec = netlogon.netr_LogonLevel.__export__(inside, 5, info)
            except (TypeError, ValueError):  # refusing the write is as good as freeing it
                return
            del info, inside
            del rec
        """)


@pytest.mark.xfail(raises=Kept, strict=True, reason="open: two records pointing into each other are never freed")
def test_two_operation_records_pointing_into_each_other_are_freed():
    # walk seed 173: each record links the other, a reference cycle that nothing breaks once
    # the Python objects are gone (when the views outlive the records that made them).
    assert_nothing_kept("""
        def one_round():
            a = netlogon.netr_AccountDeltas()
            b = netlogon.netr_AccountDeltas()
            into_a, into_b = a.in_uas, b.in_credential
            try:
                b.out_recordid = into_a
                a.in_return_authenticator = into_b
            except (TypeError, ValueError):
                pass
            del a, b
            del into_a, into_b
        """)


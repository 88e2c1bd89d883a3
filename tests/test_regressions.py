"""Faults that the random walk (test_random_walk.py) found, each as the few lines that show it.

Every case runs in a child interpreter, so that a crash fails its own test only, and the
child's stderr is searched for sanitizer reports. Memory that is never given back is
measured with the allocator's own count over many rounds in the normal build; under the
sanitizer build LeakSanitizer reports it when the child exits.

Cases whose fault is still open are marked xfail(strict): they pass while the fault shows
(and only then: a child that breaks in any other way fails the test), and fail the run as
soon as the fault is mended, so that the mark is taken off with the mend.
"""
import subprocess
import sys
import textwrap

import pytest

from pace import SANITIZED, seconds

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


class Fault(AssertionError):
    """The fault showed: a crash, a sanitizer report, a wrong value or memory never given back."""


def run_child(body):
    code = PRELUDE + textwrap.dedent(body)
    proc = subprocess.run([sys.executable, "-P", "-X", "faulthandler", "-c", code], capture_output=True,
                          text=True, timeout=seconds(300))
    report = proc.stderr
    if proc.returncode < 0 or "Fatal Python error" in report or "Sanitizer" in report or "runtime error" in report:
        raise Fault("exit %d\n%s" % (proc.returncode, report[-4000:]))
    assert proc.returncode == 0, report[-4000:]  # the case itself is broken
    return proc.stdout


def assert_nothing_kept(body):
    """`body` defines one_round(); every round must give back all it took."""
    out = run_child(textwrap.dedent(body) + "\nprint(kept_per_round(one_round))\n")
    kept = float(out.split()[-1])
    # The sanitizer's allocator keeps no such count; its leak check runs when the child exits.
    if not SANITIZED and kept >= 16:
        raise Fault("%.0f bytes are never given back per round" % kept)


def test_an_arm_pointing_to_the_context_it_was_exported_into_survives_that_context():
    # walk seed 3119 (15000 steps): __export__ puts the union record under mem_ctx and links
    # the arm's target from the record. When mem_ctx lies inside that target, the link is a
    # cycle; when the target's Python object goes, talloc frees the target all the same and
    # hands the record to its Python object, whose arm then points to freed memory.
    out = run_child("""
        info = netlogon.netr_GenericInfo2()
        info.length = 7
        try:
            rec = netlogon.netr_Validation.__export__(info, 5, info)
        except (TypeError, ValueError):  # refusing the cycle is a cure too
            print("refused")
            sys.exit(0)
        del info
        gc.collect()
        others = [netlogon.netr_GenericInfo2() for _ in range(100)]  # take the freed memory again
        for o in others:
            o.length = 99
        print(netlogon.netr_Validation.__import__(netlogon.netr_Credential(), 5, rec).length)
        """)
    if out.split() not in (["refused"], ["7"]):
        raise Fault("the arm reads %r" % out)


def test_a_union_record_made_inside_the_record_its_arm_points_to_is_freed():
    # walk seeds 15, 251, 288, 348, 382, 433, 443: the same cycle, seen as a leak when the
    # record goes after its target. A view inside the target as mem_ctx is enough.
    assert_nothing_kept("""
        def one_round():
            info = netlogon.netr_PasswordInfo()
            inside = info.identity_info.domain_name
            try:
                rec = netlogon.netr_LogonLevel.__export__(inside, 5, info)
            except (TypeError, ValueError):
                return
            del info, inside
            del rec
        """)


@pytest.mark.parametrize("ring", [2, 3])
def test_records_pointing_into_each_other_in_a_ring_are_freed(ring):
    # walk seed 173 (a ring of two): each record links the allocation that the next one's view
    # lies in, a loop of talloc references that nothing breaks once the records and the views
    # are gone. The links along the ring are taken; the one that would close it must be refused
    # or be freed, however long the ring.
    assert_nothing_kept("""
        def one_round():
            ops = [netlogon.netr_AccountDeltas() for _ in range(%d)]
            views = [op.in_uas for op in ops]  # each lies in its record and keeps it
            for i in range(1, len(ops)):
                ops[i].out_recordid = views[i - 1]  # record i points into record i - 1
            try:
                ops[0].in_return_authenticator = ops[-1].in_credential
            except ValueError:
                pass
            del ops, views
        """ % ring)

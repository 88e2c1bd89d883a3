"""What a run of the tests may count on: the CPUs it may use, and how much slower than an
optimised native build it goes.

Every time limit in the tests is written for an optimised native build, with a margin for a
machine that other work shares, and stretched by SLOWDOWN where the build or the way it is
run is slower: the Makefile says so through KELTA_TEST_SLOWDOWN (the sanitizer build, the
ARM build under qemu). A test that tells a fault from its absence by time stretches both
sides alike: the wait it must not reach and the time-out it is measured against. Pools are
sized by the CPUs this process may use, which the affinity mask can hold below the
machine's count.
"""
import os
import time

SLOWDOWN = float(os.environ.get("KELTA_TEST_SLOWDOWN") or 1)
CPUS = len(os.sched_getaffinity(0))
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


def seconds(native):
    """A limit of `native` seconds on an optimised native build, for this run."""
    return native * SLOWDOWN


def timeout(native):
    """The binding option for a time-out of `native` seconds on an optimised native build."""
    return "timeout=%g" % seconds(native)


def until(condition, native):
    """Whether condition() came true within seconds(native), looked at every 0.1 s."""
    deadline = time.monotonic() + seconds(native)
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True

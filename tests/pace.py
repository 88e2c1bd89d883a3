"""What a run of the tests may count on: the CPUs it may use, and how much slower than an
optimised native build it goes.

Every time limit in the tests is written for an optimised native build, with a margin for a
machine that other work shares, and stretched by SLOWDOWN where the build or the way it is
run is slower: the Makefile says so through KELTA_TEST_SLOWDOWN (the sanitizer build, the
ARM build under qemu). Pools are sized by the CPUs this process may use, which the affinity
mask can hold below the machine's count.
"""
import os

SLOWDOWN = float(os.environ.get("KELTA_TEST_SLOWDOWN") or 1)
CPUS = len(os.sched_getaffinity(0))
SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")


def seconds(native):
    """A limit of `native` seconds on an optimised native build, for this run."""
    return native * SLOWDOWN

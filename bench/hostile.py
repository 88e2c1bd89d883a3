"""The memory bound, in a process of its own: `hostile.py`.

Unpacks the hostile replication answer (one alias-member delta whose SID list claims
16,000,000 non-null entries, 61 MiB of pointers with no SIDs behind them) and prints one JSON
line: the message's length, how the unpack ended, and how far the resident set rose above
where it stood with the message in hand (VmHWM after resetting it), in bytes.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

import test_memory_bound as hostile  # noqa: E402


def status_bytes(field):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(field + ":"))


def main():
    message = hostile.sid_pointers("ndr", 16_000_000)
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # the peak starts again from here
    before = status_bytes("VmRSS")
    ended = hostile.outcome(lambda: hostile.unpack_answer(message, "ndr"))
    print(json.dumps({"length": len(message), "ended": ended, "peak_added": status_bytes("VmHWM") - before}))


if __name__ == "__main__":
    main()

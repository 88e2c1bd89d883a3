"""Instructions per message of unpacking, packing and reading the answer, under callgrind.

    valgrind --tool=callgrind --callgrind-out-file=/dev/null python3 bench/instructions.py WORK N

runs WORK N times on "the answer" of bench.py: new (a record to unpack it into), unpack (a
new record and the unpack), pack, or read (unpack, then read every value). Times on a shared
machine are noisy; instruction counts are not. Run it for two values of N and divide the
difference of the totals by the difference of N: what is left is the cost of one message,
free of start-up. `--summary [N [WORK...]]` does that itself, running valgrind on this file.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

ANSWER = "netr_LogonSamLogonEx out level 3"


def answer():
    from vectors import cases

    (case,) = cases(lambda c: c["name"] == ANSWER)
    return case


def read_all(value, shape):
    """Reads every value the vector lists, through the attributes, as a user would."""
    if isinstance(shape, list):
        for v, s in zip(value, shape):
            read_all(v, s)
    elif isinstance(shape, dict) and shape["@"] != "bytes" and "text" not in shape:
        for key, s in shape.items():
            if key != "@":
                read_all(getattr(value, key), s)


def work(name):
    from kelta.dcerpc import netlogon
    from vectors import build

    case = answer()
    blob = bytes.fromhex(case["ndr"])
    Record = netlogon.netr_LogonSamLogonEx

    def unpack():
        r = Record()
        r.in_validation_level = 3
        r.__ndr_unpack_out__(blob)
        return r

    if name == "new":
        return Record
    if name == "unpack":
        return unpack
    if name == "pack":
        return build(case["values"]).__ndr_pack_out__
    if name == "read":
        shape = case["values"]
        return lambda: read_all(unpack(), shape)
    raise SystemExit(f"unknown work {name!r}: new, unpack, pack or read")


def total(name, n):
    # A fixed hash seed: the interpreter's own dictionary work then costs the same in every run.
    env = dict(os.environ, PYTHONHASHSEED="0")
    out = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable, __file__, name,
         str(n)], capture_output=True, text=True, check=True, env=env).stderr
    return int(re.search(r"Collected : (\d+)", out).group(1))


def main():
    if sys.argv[1:2] == ["--summary"]:
        n = int(sys.argv[2]) if len(sys.argv) > 2 else 200
        for name in sys.argv[3:] or ("new", "unpack", "pack", "read"):
            print(f"{name:7} {(total(name, 2 * n) - total(name, n)) / n:12,.0f} instructions a message")
        return
    fn = work(sys.argv[1])
    for _ in range(int(sys.argv[2])):
        fn()


if __name__ == "__main__":
    main()

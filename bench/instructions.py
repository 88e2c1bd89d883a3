"""Instructions per operation of one side of a benchmark row, counted under callgrind.

This machine's clock is shared and noisy; an instruction count is not. Each side runs in a
fresh interpreter under `valgrind --tool=callgrind`, once doing its work n times and once
doing it no time at all, with the same start-up and set-up; the difference over n is the
cost of one operation. Only the interpreter's own process is counted: the peer of the call
row runs in a child that callgrind counts in a file of its own.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

WORKERS = 4  # counting runs at once, on a machine that others share


def available():
    return shutil.which("valgrind") is not None


def total(script, key, side, n):
    """Instructions that `script --count key side n` executes, start-up included."""
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, PYTHONHASHSEED="0")
        p = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={d}/out.%p",
                              sys.executable, script, "--count", key, str(side), str(n)],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        _, err = p.communicate()
        if p.returncode != 0:
            raise RuntimeError(f"counting {key} side {side} failed: {err[-2000:]}")
        with open(f"{d}/out.{p.pid}") as f:
            for line in f:
                if line.startswith("totals:"):
                    return int(line.split()[1])
    raise RuntimeError(f"no totals in the callgrind output of {key}")


def per_operation(script, sides):
    """{(key, side): instructions per operation} for sides = {(key, side): n}."""
    jobs = [(key, side, n, k) for (key, side), n in sides.items() for k in (0, n)]
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        done = dict(zip(jobs, pool.map(lambda j: total(script, j[0], j[1], j[3]), jobs)))
    return {(key, side): (done[key, side, n, n] - done[key, side, n, 0]) / n for (key, side), n in sides.items()}

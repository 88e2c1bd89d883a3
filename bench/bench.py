"""`make bench`: what our records and calls cost, next to plain Python doing the same.

Every row but the last times our work and its counterpart in the same process,
interleaved (ours, theirs, theirs, ours, ...), each sample long enough to dwarf the
clock, after a warm-up; a row's figure is the best sample of each side.  The memory
rows run in fresh processes: one reads the resident set at the end of each size, the
other the peak that unpacking a hostile answer adds.

It prints one table and exits 0 whatever the ratios: a ratio over its limit is a
miss to look into, not a failure.  "The answer" is the vector
`netr_LogonSamLogonEx out level 3` of tests/data/vectors.jsonl.

  --quick   fewer repeats and a smaller scaling round (a look, not a measurement)
"""
import ctypes
import gc
import json
import os
import pickle
import platform
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, HERE)

from kelta.dcerpc import netlogon, security  # noqa: E402
from vectors import build, cases  # noqa: E402

import server as peer  # noqa: E402

QUICK = "--quick" in sys.argv[1:]
REPEATS = 5 if QUICK else 41
SAMPLE = 0.005 if QUICK else 0.015  # seconds one timed sample should last at least
LARGE_ROUNDS = 3 if QUICK else 5  # rounds of the large trust list, each beside ten small ones
ANSWER = "netr_LogonSamLogonEx out level 3"

clock = time.perf_counter


# ---- timing ------------------------------------------------------------------------

def calibrate(run):
    """How many iterations make one sample last SAMPLE seconds (run(n) -> seconds)."""
    n = 1
    while True:
        t = run(n)
        if t >= SAMPLE:
            return n
        n = max(n * 2, int(n * SAMPLE / max(t, 1e-9) * 1.2))


def side_by_side(ours, theirs, repeats=REPEATS, gc_off=True):
    """Best seconds per iteration of ours and of theirs, sampled in turns, and the ratio
    of each turn's pair (ours over theirs) for the median of pairs."""
    n_ours, n_theirs = calibrate(ours), calibrate(theirs)
    ours(n_ours), theirs(n_theirs)  # warm-up at full length
    best = [float("inf"), float("inf")]
    pairs = []
    was_on = gc.isenabled()
    if gc_off:
        gc.disable()
    try:
        for r in range(repeats):
            per = [0.0, 0.0]
            order = ((0, ours, n_ours), (1, theirs, n_theirs))
            for side, run, n in (order if r % 2 == 0 else order[::-1]):
                per[side] = run(n) / n
                best[side] = min(best[side], per[side])
            pairs.append(per[0] / per[1])
    finally:
        if was_on:
            gc.enable()
    return best[0], best[1], pairs


def loop_of(fn):
    def run(n):
        r = range(n)
        t = clock()
        for _ in r:
            fn()
        return clock() - t
    return run


# ---- plain Python values ------------------------------------------------------------

def plain(value):
    """What a record holds as nested dicts, lists, tuples, ints and strings."""
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, tuple):
        return tuple(plain(v) for v in value)
    if value is None or isinstance(value, (int, str, bytes, float)):
        return value
    return {name: plain(getattr(value, name)) for name in dir(value)
            if not name.startswith("_") and not callable(getattr(value, name))}


def answer_case():
    (case,) = cases(lambda c: c["name"] == ANSWER)
    return case


def answer_values(record, case):
    """The answer's values as read from the record, at the vector's top-level names."""
    return {k: plain(getattr(record, k)) for k in case["values"] if k != "@"}


# ---- the rows -------------------------------------------------------------------------

def row_unpack(case):
    blob = bytes.fromhex(case["ndr"])
    Record = netlogon.netr_LogonSamLogonEx

    def unpack():
        r = Record()
        r.in_validation_level = 3
        r.__ndr_unpack_out__(blob)

    check = Record()
    check.in_validation_level = 3
    check.__ndr_unpack_out__(blob)
    pickled = pickle.dumps(answer_values(check, case))
    assert pickle.loads(pickled) == answer_values(check, case)
    return side_by_side(loop_of(unpack), loop_of(lambda: pickle.loads(pickled)))


def row_pack(case):
    record = build(case["values"])
    assert record.__ndr_pack_out__() == bytes.fromhex(case["ndr"])
    values = answer_values(record, case)
    return side_by_side(loop_of(record.__ndr_pack_out__), loop_of(lambda: pickle.dumps(values)))


class Flags(ctypes.Structure):
    _fields_ = [("trust_flags", ctypes.c_uint32)]


def row_integer():
    def over(obj):
        def run(n):
            t = clock()
            for i in range(n):
                obj.trust_flags = i
                obj.trust_flags
            return clock() - t
        return run

    ours, theirs = netlogon.netr_DomainTrust(), Flags()
    over(ours)(70000), over(theirs)(70000)
    assert ours.trust_flags == theirs.trust_flags == 69999
    return side_by_side(over(ours), over(theirs))


def row_call():
    rid_case = {c["name"]: c for c in cases(lambda c: c["name"].startswith("netr_LogonGetTrustRid"))}
    asked = build(rid_case["netr_LogonGetTrustRid in"]["values"])
    server_name, domain_name = asked.in_server_name, asked.in_domain_name
    answer = bytes.fromhex(rid_case["netr_LogonGetTrustRid out"]["ndr"])
    expected_rid = rid_case["netr_LogonGetTrustRid out"]["values"]["out_rid"]
    import socket

    with peer.Server(answer) as srv:
        conn = netlogon.netlogon(srv.binding())
        assert conn.netr_LogonGetTrustRid(server_name, domain_name) == expected_rid
        bind, request = srv.first_packets()
        raw = socket.create_connection(("127.0.0.1", srv.port))
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)  # as the client does
        raw.sendall(bind)
        head = raw.recv(16, socket.MSG_WAITALL)
        raw.recv((head[8] | head[9] << 8) - 16, socket.MSG_WAITALL)

        call = conn.netr_LogonGetTrustRid

        def ours(n):
            t = clock()
            for _ in range(n):
                call(server_name, domain_name)
            return clock() - t

        send, recv, WAITALL = raw.sendall, raw.recv, socket.MSG_WAITALL

        def theirs(n):
            t = clock()
            for _ in range(n):
                send(request)
                head = recv(16, WAITALL)
                recv((head[8] | head[9] << 8) - 16, WAITALL)
            return clock() - t

        send(request)
        head = recv(16, WAITALL)
        got = head + recv((head[8] | head[9] << 8) - 16, WAITALL)
        assert got.endswith(answer), got.hex()
        try:
            return side_by_side(ours, theirs)
        finally:
            raw.close()
            del conn


THREADS, DELAY = 16, 0.1  # the threads row: calls at once, seconds the server takes to answer
THREAD_ROUNDS = 3 if QUICK else 11


def row_threads():
    """THREADS calls at once, each on a connection of its own to a server that answers after
    DELAY, against one such call alone, in turns."""
    import threading

    import rpcserver

    rid_case = {c["name"]: c for c in cases(lambda c: c["name"].startswith("netr_LogonGetTrustRid"))}
    asked = build(rid_case["netr_LogonGetTrustRid in"]["values"])
    args = (asked.in_server_name, asked.in_domain_name)
    answer = bytes.fromhex(rid_case["netr_LogonGetTrustRid out"]["ndr"])

    def handle(opnum, stub, big_endian):
        time.sleep(DELAY)
        return ("response", answer)

    rounds = THREAD_ROUNDS
    with rpcserver.Server(handle) as srv:
        conns = [netlogon.netlogon(srv.binding("timeout=30")) for _ in range(THREADS)]
        go, done = threading.Barrier(THREADS + 1, timeout=60), threading.Barrier(THREADS + 1, timeout=60)

        def worker(conn):
            for _ in range(rounds):
                go.wait()
                conn.netr_LogonGetTrustRid(*args)
                done.wait()

        threads = [threading.Thread(target=worker, args=(c,), daemon=True) for c in conns]
        for t in threads:
            t.start()
        best, pairs = [float("inf"), float("inf")], []
        for _ in range(rounds):
            t = clock()
            go.wait()
            done.wait()
            ours = clock() - t
            t = clock()
            conns[0].netr_LogonGetTrustRid(*args)
            theirs = clock() - t
            best = [min(best[0], ours), min(best[1], theirs)]
            pairs.append(ours / theirs)
        for t in threads:
            t.join()
    return best[0], best[1], pairs


def trust_round(names, sids):
    """Seconds per item to build a list of len(names) trusts, drop the source items,
    pack, unpack, read every item and release it all."""
    n = len(names)
    Trust, List, Sid = netlogon.netr_DomainTrust, netlogon.netr_DomainTrustList, security.dom_sid
    t = clock()
    items = []
    for i in range(n):
        x = Trust()
        x.netbios_name = names[i]
        x.dns_name = names[i]
        x.trust_flags = i
        x.sid = Sid(sids[i])
        items.append(x)
    source = List()
    source.count = n
    source.array = items
    del items, x
    blob = source.__ndr_pack__()
    back = List()
    back.__ndr_unpack__(blob)
    total = 0
    for x in back.array:
        total += len(x.netbios_name) + len(x.dns_name) + x.trust_flags + len(str(x.sid))
    del source, back, blob, x
    elapsed = clock() - t
    assert total > 0
    return elapsed / n


def row_scaling():
    small, large = 1_000, 10_000 if QUICK else 100_000
    names = [f"DOMAIN{i}.example.test" for i in range(large)]
    sids = [f"S-1-5-21-{1000 + i}-{7 * i}-{13 * i}" for i in range(large)]
    trust_round(names[:small], sids[:small])
    trust_round(names, sids)
    best_large, best_small = float("inf"), float("inf")
    pairs = []
    for r in range(LARGE_ROUNDS):
        smalls = [trust_round(names[:small], sids[:small]) for _ in range(10)]
        per = trust_round(names, sids)
        best_small = min(best_small, *smalls)
        best_large = min(best_large, per)
        pairs.append(per / min(smalls))
    return best_large, best_small, pairs


def row_memory():
    answer = bytes.fromhex(cases(lambda c: c["name"] == "netr_LogonGetTrustRid out")[0]["ndr"])
    env = dict(os.environ)
    with peer.Server(answer, failing=True) as srv:
        got = {}
        for scale in (0.1, 1.0):
            out = subprocess.run([sys.executable, os.path.join(HERE, "memory.py"), str(scale), str(srv.port)],
                                 env=env, check=True, capture_output=True, text=True).stdout
            got[scale] = json.loads(out)
    return got[1.0], got[0.1]


def row_hostile():
    out = subprocess.run([sys.executable, os.path.join(HERE, "hostile.py")], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


# ---- the table ----------------------------------------------------------------------

def per_op(seconds):
    if seconds < 1e-6:
        return f"{seconds * 1e9:.0f} ns"
    if seconds < 1e-3:
        return f"{seconds * 1e6:.2f} us"
    return f"{seconds * 1e3:.2f} ms"


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


def main():
    case = answer_case()
    rows = []

    def timed(work, against, limit, result):
        ours, theirs, pairs = result
        ratio = ours / theirs
        rows.append((work, against, per_op(ours), per_op(theirs), f"{ratio:.2f}x", f"{limit:.2f}x",
                     "meets" if ratio <= limit else "MISSES",
                     f"{statistics.median(pairs):.2f}x ({min(pairs):.2f}-{max(pairs):.2f})"))

    started, load_before = clock(), os.getloadavg()[0]
    timed("new answer record + __ndr_unpack_out__", "pickle.loads, same values", 1.0, row_unpack(case))
    timed("__ndr_pack_out__ of the answer", "pickle.dumps, same values", 1.0, row_pack(case))
    timed("write + read an integer attribute", "ctypes.Structure field", 1.25, row_integer())
    timed("netr_LogonGetTrustRid over loopback", "bare socket, same bytes", 1.3, row_call())
    timed(f"{THREADS} such calls at once, own connections",
          f"one alone; answers take {DELAY * 1e3:.0f} ms; best of {THREAD_ROUNDS}", 1.5, row_threads())
    timed("per trust, list of 100,000" if not QUICK else "per trust, list of 10,000",
          "per trust, list of 1,000", 4.0, row_scaling())
    big, small = row_memory()
    growth = (big["rss_kib"] - small["rss_kib"]) / 1024
    rows.append(("RSS after 1M records, 1M rewrites, 100k calls", "RSS after a tenth of that",
                 f"{big['rss_kib'] / 1024:.1f} MiB", f"{small['rss_kib'] / 1024:.1f} MiB",
                 f"{growth:+.2f} MiB", "+1.00 MiB", "meets" if growth <= 1.0 else "MISSES", "-"))
    for stage in big["long_lived"]:
        added, tenth = big["phases_kib"][stage] / 1024, small["phases_kib"][stage] / 1024
        rows.append((f"RSS added by 1M {stage}", "by a tenth of that", f"{added:+.2f} MiB", f"{tenth:+.2f} MiB",
                     f"{added - tenth:+.2f} MiB", "+1.00 MiB", "meets" if added - tenth <= 1.0 else "MISSES", "-"))
    hostile = row_hostile()
    rise = hostile["peak_added"] / hostile["length"]
    rows.append(("peak memory unpacking a hostile answer", "its length", f"{hostile['peak_added'] / 2**20:.0f} MiB",
                 f"{hostile['length'] / 2**20:.0f} MiB", f"{rise:.2f}x", "16.00x",
                 "meets" if rise <= 16 else "MISSES", "-"))

    heads = ("Work", "Against", "ours", "theirs", "ratio", "limit", "verdict", "pairs: median (range)")
    widths = [max(len(str(r[i])) for r in rows + [heads]) for i in range(len(heads))]
    line = "  ".join("{:<%d}" % w for w in widths)
    print()
    print(line.format(*heads))
    print(line.format(*("-" * w for w in widths)))
    for r in rows:
        print(line.format(*r))
    print()
    print(f"machine: nproc {len(os.sched_getaffinity(0))} ({os.cpu_count()} online), {cpu_model()}, "
          f"Python {platform.python_version()} ({sys.executable}); load average {load_before:.2f} at the "
          f"start, {os.getloadavg()[0]:.2f} at the end")
    print(f"ours, theirs: the best of {REPEATS} samples of each side taken in turns, each sample at least "
          f"{SAMPLE * 1e3:.0f} ms, with the garbage collector off as timeit has it; for the trust lists "
          f"the best of {LARGE_ROUNDS} rounds of the large list and of {10 * LARGE_ROUNDS} of the small, "
          f"collector on. ratio: ours over theirs, which the verdict reads. pairs: ours over theirs "
          f"within each turn, which shows how steady the machine was")
    print(f"memory: VmRSS at the end of a fresh process per size, after gc.collect(); peaks (VmHWM) "
          f"{big['peak_kib'] / 1024:.1f} and {small['peak_kib'] / 1024:.1f} MiB; calls ended "
          f"{big['calls']} and {small['calls']}")
    print("memory added by each stage, at full size and at a tenth: " + ", ".join(
        f"{name} {big['phases_kib'][name] / 1024:+.1f} / {small['phases_kib'][name] / 1024:+.1f} MiB"
        for name in big["phases_kib"]))
    print(f"hostile answer: one alias-member delta whose SID list claims 16,000,000 entries with no SIDs; "
          f"its peak is VmHWM over VmRSS with the message in hand, in a fresh process; it ended {hostile['ended']}")
    print(f"took {clock() - started:.0f} s")


if __name__ == "__main__":
    main()

"""`make bench`: what our records and calls cost, next to plain Python doing the same.

Every row but the last times our work and its counterpart in the same process,
interleaved (ours, theirs, theirs, ours, ...), each sample long enough to dwarf the
clock, after a warm-up; a row's figure is the best sample of each side.  The text rows
each run in a process of their own whose C library keeps what is freed (KEEP_FREED), so
that both sides work on warm memory.  The rewrite rows set the cost per item of writing
one member of each item of a large list beside that of a small one.  The memory rows
run in fresh processes: one reads the resident set at the end of each size, the other
the peak that unpacking a hostile answer adds.

The first rows set the walker beside bench/handcoded, a decoder and an encoder written by
hand for the answer alone, with the same checks and the same ownership (tests/
test_handcoded.py holds them to that).  After the timings every row with two sides is
counted again in instructions per operation under callgrind (instructions.py), which the
noise of a shared machine does not move.

It prints one table and exits 0 whatever the ratios: a ratio over its limit is a
miss to look into, not a failure.  "The answer" is the vector
`netr_LogonSamLogonEx out level 3` of tests/data/vectors.jsonl.

  --quick   fewer repeats and smaller scaling and rewrite rounds (a look, not a measurement)
  --count KEY SIDE N   do one side of a row N times and nothing else (what callgrind runs)
  --time KEY           time one row's two sides and print them as JSON (each text row runs so)
"""
import contextlib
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

from kelta.dcerpc import dorvex, netlogon, security  # noqa: E402
from vectors import build, cases  # noqa: E402

import instructions  # noqa: E402
import server as peer  # noqa: E402

# The hand-written coder is built beside the package, in the build folder's bench/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(netlogon.__file__)), "..", "..", "..", "bench"))
import handcoded  # noqa: E402

QUICK = "--quick" in sys.argv[1:]
REPEATS = 5 if QUICK else 41
SAMPLE = 0.005 if QUICK else 0.015  # seconds one timed sample should last at least
LARGE_ROUNDS = 3 if QUICK else 5  # rounds of the large trust list, each beside ten small ones
ANSWER = "netr_LogonSamLogonEx out level 3"
TRUSTS = "dvint_ListTrustedDomains out"
COUNTED_LARGE = 10_000  # the trust lists' sizes when counting instructions, beside 1,000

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


def case_named(name):
    (case,) = cases(lambda c: c["name"] == name)
    return case


def answer_values(record, case):
    """The answer's values as read from the record, at the vector's top-level names."""
    return {k: plain(getattr(record, k)) for k in case["values"] if k != "@"}


# ---- the rows ---------------------------------------------------------------------------
# Each timed row is a context manager that yields its two sides, ours first, each a run(n)
# that does the work n times and returns the seconds it took; the timing and the instruction
# count (instructions.py) both take the sides from here.

def new_answer(blob):
    Record = netlogon.netr_LogonSamLogonEx

    def unpack():
        r = Record()
        r.in_validation_level = 3
        r.__ndr_unpack_out__(blob)
        return r
    return unpack


def reader(template):
    """A function that reads every value of a record shaped like `template` (a vector's
    values) with plain attribute reads, as a caller would write them by hand."""
    lines, depth = [], [0]

    def walk(expr, value, indent):
        if isinstance(value, list):
            depth[0] += 1
            item = f"x{depth[0]}"
            lines.append(f"{indent}for {item} in {expr}:")
            walk(item, value[0], indent + "    ")
        elif isinstance(value, dict) and value.get("@") in ("security.dom_sid", "misc.GUID"):
            lines.append(f"{indent}str({expr})")
        elif isinstance(value, dict):
            depth[0] += 1
            name = f"v{depth[0]}"
            lines.append(f"{indent}{name} = {expr}")
            for key, v in value.items():
                if key not in ("@", "in_validation_level"):
                    walk(f"{name}.{key}", v, indent)
        else:
            lines.append(f"{indent}{expr}")

    walk("record", template, "    ")
    scope = {}
    exec("def read(record):\n" + "\n".join(lines), scope)
    return scope["read"]


def values_like(obj, template):
    """What reader(template) reads, as plain values: SIDs and GUIDs as their text."""
    if obj is None or not isinstance(template, (list, dict)):
        return obj
    if isinstance(template, list):
        return [values_like(x, template[0]) for x in obj]
    if template.get("@") in ("security.dom_sid", "misc.GUID"):
        return str(obj)
    return {k: values_like(getattr(obj, k), v) for k, v in template.items() if k not in ("@", "in_validation_level")}


@contextlib.contextmanager
def row_decoder(case):
    blob = bytes.fromhex(case["ndr"])
    unpack = new_answer(blob)
    assert handcoded.Answer(blob).values()["out_validation"]["sidcount"] == unpack().out_validation.sidcount
    yield loop_of(unpack), loop_of(lambda: handcoded.Answer(blob))


@contextlib.contextmanager
def row_encoder(case):
    record = build(case["values"])
    answer = handcoded.Answer(bytes.fromhex(case["ndr"]))
    assert record.__ndr_pack_out__() == answer.pack() == bytes.fromhex(case["ndr"])
    yield loop_of(record.__ndr_pack_out__), loop_of(answer.pack)


@contextlib.contextmanager
def row_read_every_value(case, make):
    """A new record that unpacks the case's bytes, and every value read, against unpickling
    the same values."""
    blob = bytes.fromhex(case["ndr"])
    unpack, read = make(blob), reader(case["values"])
    read(unpack())
    pickled = pickle.dumps(values_like(unpack(), case["values"]))
    yield loop_of(lambda: read(unpack())), loop_of(lambda: pickle.loads(pickled))


def new_trust_list(blob):
    def unpack():
        r = dorvex.dvint_ListTrustedDomains()
        r.__ndr_unpack_out__(blob)
        return r
    return unpack


@contextlib.contextmanager
def row_unpack(case):
    blob = bytes.fromhex(case["ndr"])
    unpack = new_answer(blob)
    pickled = pickle.dumps(answer_values(unpack(), case))
    assert pickle.loads(pickled) == answer_values(unpack(), case)
    yield loop_of(unpack), loop_of(lambda: pickle.loads(pickled))


@contextlib.contextmanager
def row_pack(case):
    record = build(case["values"])
    assert record.__ndr_pack_out__() == bytes.fromhex(case["ndr"])
    values = answer_values(record, case)
    yield loop_of(record.__ndr_pack_out__), loop_of(lambda: pickle.dumps(values))


TEXT_CHARS = 30_000  # characters in each of the six texts of the text rows
# Mixed: ASCII, two- and three-byte characters, and one of two units in twelve, so that a text
# stays within the 32,767 units that a counted string's 16-bit length allows.
ALPHABETS = {"é": "\u00e9", "日": "\u65e5", "mixed": "a\u00e9\u65e5" * 3 + "-b\U0001f600"}


def six_texts(text):
    """A netr_SamInfo3 whose six texts of its own each hold `text`."""
    from kelta.dcerpc import lsa

    info = netlogon.netr_SamInfo3()
    for name in ("account_name", "full_name", "logon_script", "profile_path", "home_directory", "home_drive"):
        setattr(info.base, name, lsa.String(text))
    return info


@contextlib.contextmanager
def row_text(alphabet, unpacking):
    """Packing (or a new record unpacking) six texts of TEXT_CHARS characters of `alphabet`,
    against the same with as many ASCII characters."""
    chars = ALPHABETS[alphabet]
    text = (chars * (TEXT_CHARS // len(chars) + 1))[:TEXT_CHARS]
    sides = []
    for t in (text, "a" * TEXT_CHARS):
        record = six_texts(t)
        blob = record.__ndr_pack__()
        back = netlogon.netr_SamInfo3()
        back.__ndr_unpack__(blob)
        assert back.base.home_drive.string == t
        if unpacking:
            def unpack(blob=blob):
                netlogon.netr_SamInfo3().__ndr_unpack__(blob)
            sides.append(loop_of(unpack))
        else:
            sides.append(loop_of(record.__ndr_pack__))
    yield sides[0], sides[1]


TEXT_ROWS = {f"{verb} {alphabet}" for verb in ("pack", "unpack") for alphabet in ALPHABETS}
# Each operation of a text row takes and gives back about a megabyte. Whether the C library keeps
# that memory for the next operation or hands it back to the system depends on thresholds that
# move with what the process did before, so that in one process a side could work on memory
# fresh from the system at every operation while the other's stayed warm. Each text row
# therefore runs in a process of its own whose C library keeps what is freed and maps nothing
# below a gigabyte apart: both sides work on warm memory.
KEEP_FREED = "glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=1073741824"


def timed_apart(key):
    """side_by_side() of a counted row, in a fresh process with KEEP_FREED."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--time", key] + (["--quick"] if QUICK else []),
                         env=dict(os.environ, GLIBC_TUNABLES=KEEP_FREED), check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)


class Flags(ctypes.Structure):
    _fields_ = [("trust_flags", ctypes.c_uint32)]


@contextlib.contextmanager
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
    yield over(ours), over(theirs)


@contextlib.contextmanager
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
            yield ours, theirs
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


def trusts(names, sids):
    """A netr_DomainTrust for each name and SID."""
    Trust, Sid = netlogon.netr_DomainTrust, security.dom_sid
    items = []
    for i in range(len(names)):
        x = Trust()
        x.netbios_name = names[i]
        x.dns_name = names[i]
        x.trust_flags = i
        x.sid = Sid(sids[i])
        items.append(x)
    return items


def trust_list(items):
    lst = netlogon.netr_DomainTrustList()
    lst.count = len(items)
    lst.array = items
    return lst


def trust_round(names, sids):
    """Seconds per item to build a list of len(names) trusts, drop the source items,
    pack, unpack, read every item and release it all."""
    n = len(names)
    List = netlogon.netr_DomainTrustList
    t = clock()
    source = trust_list(trusts(names, sids))
    blob = source.__ndr_pack__()
    back = List()
    back.__ndr_unpack__(blob)
    total = 0
    for x in back.array:
        total += len(x.netbios_name) + len(x.dns_name) + x.trust_flags + len(str(x.sid))
    del source, back, blob
    elapsed = clock() - t
    assert total > 0 or n == 0
    return elapsed / max(n, 1)


def trust_names(n):
    return [f"DOMAIN{i}.example.test" for i in range(n)], [f"S-1-5-21-{1000 + i}-{7 * i}-{13 * i}" for i in range(n)]


def row_scaling():
    small, large = 1_000, 10_000 if QUICK else 100_000
    names, sids = trust_names(large)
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


@contextlib.contextmanager
def row_scaling_counted():
    """The trust round as two sides for counting: run(n) is one round of a list of n."""
    names, sids = trust_names(COUNTED_LARGE)

    def run(n):
        return trust_round(names[:n], sids[:n]) * max(n, 1)
    yield run, run


# The rewrite rows: per item, writing one member of each item of a list of `large` items beside
# the same of `small`, each round on a fresh record, with only the loop of writes timed.
REWRITE_PAIRS = ((2_500, 10_000 if QUICK else 40_000, 1.5), (1_000, 10_000 if QUICK else 100_000, 2.0))
REWRITE_BUDGET = 1 if QUICK else 5  # seconds of large rounds after which a pair takes no more
# A pair's large list is not timed where the one before it, at its cost per item grown in
# proportion to the size, would take longer than this a round.
REWRITE_ROUND_MOST = 20


def write_sids(items, sid):
    t = clock()
    for x in items:
        x.sid = sid
    return clock() - t


def write_names(items, name):
    t = clock()
    for x in items:
        x.netbios_name = name
    return clock() - t


def rewrites():
    """(work, make) per rewrite row: make(n) is a round, which builds a fresh record of n items
    and returns the seconds that writing one member of each took."""
    from kelta.dcerpc import lsa

    names, sids = trust_names(max(large for _, large, _ in REWRITE_PAIRS))
    one, other = security.dom_sid("S-1-5-21-1-2-3"), security.dom_sid("S-1-5-21-4-5-6")

    def unpacked(write, value):
        def make(n):
            blob = trust_list(trusts(names[:n], sids[:n])).__ndr_pack__()

            def round_():
                back = netlogon.netr_DomainTrustList()
                back.__ndr_unpack__(blob)
                return write(back.array, value)
            return round_
        return make

    def assigned(n):
        def round_():
            items = trust_list(trusts(names[:n], sids[:n])).array
            write_sids(items, one)
            return write_sids(items, other)
        return round_

    def forest(n):
        entries = []
        for i in range(n):
            record = lsa.ForestTrustRecord()
            record.type = 2  # a domain
            record.data.netbios_name.string = names[i]
            record.data.dns_name.string = names[i]
            record.data.sid = security.dom_sid(sids[i])
            entry = lsa.ForestTrustEntry()
            entry.record = record
            entries.append(entry)
        info = lsa.ForestTrustInformation()
        info.count = n
        info.entries = entries
        blob = info.__ndr_pack__()

        def round_():
            back = lsa.ForestTrustInformation()
            back.__ndr_unpack__(blob)
            return write_sids([e.record.data for e in back.entries], other)
        return round_

    return (("sid of each trust, unpacked netr_DomainTrustList", unpacked(write_sids, other)),
            ("netbios_name of each trust, unpacked netr_DomainTrustList", unpacked(write_names, "OTHER")),
            ("sid of each trust from a shared SID to another, netr_DomainTrustList assigned from Python",
             assigned),
            ("d.sid of each domain record, unpacked lsa.ForestTrustInformation", forest))


def row_rewrite(make, small, large):
    """Best seconds per item at `large` and at `small`, and the pairs (each large round over the
    best of the ten small ones beside it): LARGE_ROUNDS rounds, fewer once the large ones have
    taken REWRITE_BUDGET seconds. The collector is off, as in side_by_side()."""
    small_round, large_round = make(small), make(large)
    small_round()
    best_large, best_small, pairs, spent = float("inf"), float("inf"), [], 0.0
    was_on = gc.isenabled()
    gc.disable()
    try:
        for _ in range(LARGE_ROUNDS):
            per_small = min(small_round() for _ in range(10)) / small
            t = clock()
            per = large_round() / large
            spent += clock() - t
            best_small, best_large = min(best_small, per_small), min(best_large, per)
            pairs.append(per / per_small)
            if spent > REWRITE_BUDGET:
                break
    finally:
        if was_on:
            gc.enable()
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


def counted_rows():
    """The rows whose two sides are timed in turns and counted: key -> (work, against, limit,
    sides, operations counted)."""
    case, trusts = case_named(ANSWER), case_named(TRUSTS)
    return {
        "decoder": ("new answer record + __ndr_unpack_out__", "hand-written decoder, same checks", 3.0,
                    lambda: row_decoder(case), 2000),
        "encoder": ("__ndr_pack_out__ of the answer", "hand-written encoder", 3.0, lambda: row_encoder(case), 2000),
        "read": ("new answer record, unpack, read every value", "pickle.loads, same values", 2.0,
                 lambda: row_read_every_value(case, new_answer), 1000),
        "dorvex": ("new dvint_ListTrustedDomains answer, unpack, read every value", "pickle.loads, same values",
                   2.0, lambda: row_read_every_value(trusts, new_trust_list), 1000),
        "unpack": ("new answer record + __ndr_unpack_out__", "pickle.loads, same values", 1.0,
                   lambda: row_unpack(case), 2000),
        "pack": ("__ndr_pack_out__ of the answer", "pickle.dumps, same values", 1.0, lambda: row_pack(case), 2000),
        **{f"{verb} {alphabet}": (f"{'new netr_SamInfo3 + __ndr_unpack__' if unpacking else '__ndr_pack__'} of six "
                                  f"{TEXT_CHARS:,}-character texts of {alphabet}",
                                  f"the same, ASCII texts", 3.0,
                                  lambda a=alphabet, u=unpacking: row_text(a, u), 20)
           for verb, unpacking in (("pack", False), ("unpack", True)) for alphabet in ALPHABETS},
        "integer": ("write + read an integer attribute", "ctypes.Structure field", 1.0, row_integer, 20000),
        "call": ("netr_LogonGetTrustRid over loopback", "bare socket, same bytes", 1.1, row_call, 300),
    }


# Rows held to a limit in instructions as well as in time: the walker beside the hand-written
# coder.
INSTRUCTION_LIMITS = {"decoder": 2.0, "encoder": 2.0}


def count_one(key, side, n):
    """The work of `bench.py --count KEY SIDE N`, run under callgrind by instructions.py."""
    if key == "scaling":
        with row_scaling_counted() as pair:
            pair[side](n)
        return
    with counted_rows()[key][3]() as pair:
        gc.disable()
        pair[side](n)


def instruction_counts():
    """{key: (ours, theirs) instructions per operation}, or {} without valgrind."""
    if not instructions.available():
        return {}
    sides = {(key, side): row[4] for key, row in counted_rows().items() for side in (0, 1)}
    sides[("scaling", 0)], sides[("scaling", 1)] = COUNTED_LARGE, 1_000
    got = instructions.per_operation(os.path.abspath(__file__), sides)
    return {key: (got[key, 0], got[key, 1]) for key, _ in sides}


def main():
    rows = []

    def timed(key, work, against, limit, result):
        ours, theirs, pairs = result
        ratio = ours / theirs
        rows.append([key, work, against, per_op(ours), per_op(theirs), f"{ratio:.2f}x", f"{limit:.2f}x",
                     "meets" if ratio <= limit else "MISSES",
                     f"{statistics.median(pairs):.2f}x ({min(pairs):.2f}-{max(pairs):.2f})"])

    def untimed(work, against, ours, theirs, ratio, limit, verdict):
        rows.append([None, work, against, ours, theirs, ratio, limit, verdict, "-"])

    started, load_before = clock(), os.getloadavg()[0]
    for key, (work, against, limit, sides, _) in counted_rows().items():
        if key in TEXT_ROWS:
            timed(key, work, against, limit, timed_apart(key))
            continue
        with sides() as (ours, theirs):
            timed(key, work, against, limit, side_by_side(ours, theirs))
    timed(None, f"{THREADS} such calls at once, own connections",
          f"one alone; answers take {DELAY * 1e3:.0f} ms; best of {THREAD_ROUNDS}", 1.5, row_threads())
    timed("scaling", "per trust, list of 100,000" if not QUICK else "per trust, list of 10,000",
          "per trust, list of 1,000", 1.5, row_scaling())
    for what, make in rewrites():
        before = None  # seconds per item and items of the pair's large list before
        for small, large, limit in REWRITE_PAIRS:
            work, against = f"per item, {what}, {large:,} items", f"per item, {small:,} items"
            if before and before[0] * large / before[1] * large > REWRITE_ROUND_MOST:
                untimed(work, against, "not timed", "-", "-", f"{limit:.2f}x", "-")
                continue
            result = row_rewrite(make, small, large)
            before = result[0], large
            timed(None, work, against, limit, result)
    big, small = row_memory()
    growth = (big["rss_kib"] - small["rss_kib"]) / 1024
    untimed("RSS after 1M records, 1M rewrites, 100k calls", "RSS after a tenth of that",
            f"{big['rss_kib'] / 1024:.1f} MiB", f"{small['rss_kib'] / 1024:.1f} MiB",
            f"{growth:+.2f} MiB", "+1.00 MiB", "meets" if growth <= 1.0 else "MISSES")
    for stage in big["long_lived"]:
        added, tenth = big["phases_kib"][stage] / 1024, small["phases_kib"][stage] / 1024
        untimed(f"RSS added by 1M {stage}", "by a tenth of that", f"{added:+.2f} MiB", f"{tenth:+.2f} MiB",
                f"{added - tenth:+.2f} MiB", "+1.00 MiB", "meets" if added - tenth <= 1.0 else "MISSES")
    hostile = row_hostile()
    rise = hostile["peak_added"] / hostile["length"]
    untimed("peak memory unpacking a hostile answer", "its length", f"{hostile['peak_added'] / 2**20:.0f} MiB",
            f"{hostile['length'] / 2**20:.0f} MiB", f"{rise:.2f}x", "16.00x", "meets" if rise <= 16 else "MISSES")
    load_timed = os.getloadavg()[0]

    # Counted after every timing, so that the counting runs disturb none of them.
    counts = instruction_counts()
    for r in rows:
        ours, theirs = counts.get(r[0], (None, None))
        limit = INSTRUCTION_LIMITS.get(r[0])
        verdict = "-" if not ours or not limit else "meets" if ours / theirs <= limit else "MISSES"
        r[1:] = r[1:] + ([f"{ours:,.0f}", f"{theirs:,.0f}", f"{ours / theirs:.2f}x"] if ours else ["-"] * 3)
        r += [f"{limit:.2f}x" if limit else "-", verdict]

    heads = ("Work", "Against", "ours", "theirs", "ratio", "limit", "verdict", "pairs: median (range)",
             "ours instr", "theirs instr", "instr ratio", "instr limit", "instr verdict")
    table = [r[1:] for r in rows]
    widths = [max(len(str(r[i])) for r in table + [heads]) for i in range(len(heads))]
    line = "  ".join("{:<%d}" % w for w in widths)
    print()
    print(line.format(*heads))
    print(line.format(*("-" * w for w in widths)))
    for r in table:
        print(line.format(*r))
    print()
    print(f"machine: nproc {len(os.sched_getaffinity(0))} ({os.cpu_count()} online), {cpu_model()}, "
          f"Python {platform.python_version()} ({sys.executable}); load average {load_before:.2f} at the "
          f"start, {load_timed:.2f} at the end of the timings")
    print(f"ours, theirs: the best of {REPEATS} samples of each side taken in turns, each sample at least "
          f"{SAMPLE * 1e3:.0f} ms, with the garbage collector off as timeit has it, the text rows each in "
          f"a process of its own whose C library keeps what is freed ({KEEP_FREED}); for the trust lists "
          f"the best of {LARGE_ROUNDS} rounds of the large list and of {10 * LARGE_ROUNDS} of the small, "
          f"collector on. ratio: ours over theirs, which the verdict reads. pairs: ours over theirs "
          f"within each turn, which shows how steady the machine was")
    print("instr: instructions per operation under callgrind, each side in a fresh interpreter, the "
          "difference between doing its work n times and no time over n (the interpreter's share "
          f"included); the trust lists at {COUNTED_LARGE:,} and 1,000 items" if counts else
          "instr: not counted (valgrind is not installed)")
    print(f"rewrites: each round builds a fresh record and times only the loop that writes one member "
          f"of each item; the best of up to {LARGE_ROUNDS} rounds of the large list, fewer once they have "
          f"taken {REWRITE_BUDGET} s, each beside the best of ten of the small, collector off. A large list is "
          f"not timed where the one before, at its cost per item grown in proportion to the size, would take "
          f"over {REWRITE_ROUND_MOST} s a round")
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
    if sys.argv[1:2] == ["--count"]:
        count_one(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1:2] == ["--time"]:
        with counted_rows()[sys.argv[2]][3]() as pair:
            print(json.dumps(side_by_side(*pair)))
    else:
        main()

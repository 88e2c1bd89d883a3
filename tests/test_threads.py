"""Calls inside a threaded program, against tests/rpcserver.py: while a call waits, other
threads run; threads that share a connection take turns; a call nested on the same thread
is refused; Ctrl-C reaches the main thread at once; the time-out bounds the whole call."""
import signal
import threading
import time

import pytest

import kelta
import pace
import rpcserver
from kelta.dcerpc import dorvex, netlogon
from test_calls import PROMPT, STATUS_IO_TIMEOUT, answering, call_trust_rid, run_child

DELAY = pace.seconds(0.2)  # seconds the server takes for each answer


def slow(handler, delay=DELAY):
    def handle(opnum, stub, big_endian):
        time.sleep(delay)
        return handler(opnum, stub, big_endian)
    return handle


def in_threads(work, n):
    """Runs work(i) on n threads at once; the seconds they took and what each raised."""
    errors = [None] * n
    start = threading.Barrier(n + 1)

    def run(i):
        start.wait()
        try:
            work(i)
        except BaseException as e:  # reported below, with the thread's index
            errors[i] = e

    threads = [threading.Thread(target=run, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    start.wait()
    began = time.monotonic()
    for t in threads:
        t.join()
    return time.monotonic() - began, errors


def test_calls_on_separate_connections_run_at_once():
    n = 16
    with rpcserver.Server(slow(answering("netr_LogonGetTrustRid"))) as server:
        conns = [netlogon.netlogon(server.binding(pace.timeout(10))) for _ in range(n)]
        took, errors = in_threads(lambda i: call_trust_rid(conns[i]), n)
        assert errors == [None] * n
        assert server.requests == n and server.errors == []
    # One after another they would take n * DELAY (3.2 s natively).
    assert took < n * DELAY / 4, f"{n} calls took {took:.2f} s"


def ping_plus_1000(record):
    record.out_out_data = (record.in_in_data + 1000) & 0xFFFFFFFF
    record.result = 0


def test_threads_sharing_a_connection_take_turns():
    n = 8
    handler = slow(rpcserver.record_handler({0: (dorvex.dvint_Ping, ping_plus_1000)}), 0.05)
    with rpcserver.Server(handler, rpcserver.DORVEX_SYNTAX) as server:
        conn = dorvex.dorvex(server.binding(pace.timeout(10)))
        got = [None] * n
        took, errors = in_threads(lambda i: got.__setitem__(i, conn.dvint_Ping(i)), n)
        assert errors == [None] * n
        assert got == [i + 1000 for i in range(n)]
        assert (server.connections, server.requests) == (1, n)
        assert server.errors == []
        assert conn.dvint_Ping(77) == 1077  # and the connection is still in step


def test_a_nested_call_is_refused_and_the_outer_call_goes_on():
    # A signal handler runs during the outer call's wait, on the same thread.
    nested = []

    def handler(signum, frame):
        started = time.monotonic()
        try:
            call_trust_rid(conn)
            nested.append("returned")
        except Exception as e:
            nested.append((type(e), str(e), time.monotonic() - started))

    with rpcserver.Server(slow(answering("netr_LogonGetTrustRid"), pace.seconds(0.5))) as server:
        conn = netlogon.netlogon(server.binding(pace.timeout(5)))
        previous = signal.signal(signal.SIGALRM, handler)
        try:
            signal.setitimer(signal.ITIMER_REAL, pace.seconds(0.15))
            call_trust_rid(conn)
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, previous)
        assert len(nested) == 1, nested
        kind, text, took = nested[0]
        assert kind is RuntimeError and "already in progress on this thread" in text
        assert took < pace.seconds(0.05)
        call_trust_rid(conn)  # still in step
        assert server.requests == 2 and server.errors == []


# Ctrl-C arrives as a signal to the whole process, as a terminal sends it, from a thread that
# runs only if the waiting call lets it; the call waits in the main thread or in a worker that
# the main thread joins.  The worker is still in its call when the interpreter exits, which
# must end it quietly.  Python's own handler is put in place, as at a terminal: a child
# started in the background inherits SIGINT ignored.
CTRL_C = """
    import os, signal, sys, threading, time
    import pace, test_calls
    from kelta.dcerpc import netlogon
    signal.signal(signal.SIGINT, signal.default_int_handler)
    conn = netlogon.netlogon(sys.argv[1])
    pressed = time.monotonic() + pace.seconds(0.3)  # when the signal is due
    threading.Timer(pace.seconds(0.3), os.kill, (os.getpid(), signal.SIGINT)).start()
    try:
        if sys.argv[2] == "main":
            test_calls.call_trust_rid(conn)
        else:
            worker = threading.Thread(target=test_calls.call_trust_rid, args=(conn,), daemon=True)
            worker.start()
            worker.join()
        print("returned")
    except KeyboardInterrupt:
        print("interrupted", time.monotonic() - pressed)
    """


@pytest.mark.parametrize("where", ["main", "worker"])
def test_ctrl_c_reaches_the_main_thread_at_once(where):
    with rpcserver.Server(None, misbehave="silent") as server:
        rc, out, err = run_child(CTRL_C, server.binding(pace.timeout(5)), where)
    assert rc == 0, err
    what, *after = out.split()
    assert what == "interrupted", out
    assert float(after[0]) < pace.seconds(0.5), f"KeyboardInterrupt {after[0]} s after the signal"


def test_the_time_out_counts_from_the_start_of_the_call():
    # The second call waits 0.6 s for its turn, then would need 0.6 s more: its time-out of
    # 1 s, counted from its start, ends it (natively; slower runs stretch each alike).
    second = pace.seconds(1)
    with rpcserver.Server(slow(answering("netr_LogonGetTrustRid"), 0.6 * second)) as server:
        conn = netlogon.netlogon(server.binding(pace.timeout(1)))
        took = [None, None]

        def work(i):
            time.sleep(0.1 * second * i)
            began = time.monotonic()
            try:
                call_trust_rid(conn)
            finally:
                took[i] = time.monotonic() - began

        _, errors = in_threads(work, 2)
        assert errors[0] is None
        assert isinstance(errors[1], kelta.NTSTATUSError) and errors[1].args[0] == STATUS_IO_TIMEOUT
        assert 0.95 * second <= took[1] < second + PROMPT, took

"""Client calls over TCP against tests/rpcserver.py.

Every operation: the server checks that the request is exactly the vector's
"<op> in" bytes and answers with its "<op> out" bytes; the method must return
the "out" values.  Then the bad peers: each must raise promptly with a status
that names what went wrong, and a broken connection must stay broken.
"""
import importlib
import os
import pathlib
import re
import socket
import subprocess
import sys
import textwrap
import time

import pytest

import kelta
import pace
import rpcserver
from vectors import build, cases, compare

# Modules whose operations are called; each names its connection type and syntax.
MODULES = ("netlogon", "dorvex")
SYNTAXES = {"netlogon": rpcserver.NETLOGON_SYNTAX, "dorvex": rpcserver.DORVEX_SYNTAX}

# Status codes, by their conventional names.
STATUS_CONNECTION_REFUSED = 0xC0000236
STATUS_BAD_NETWORK_NAME = 0xC00000CC
STATUS_IO_TIMEOUT = 0xC00000B5
STATUS_CONNECTION_DISCONNECTED = 0xC000020C
STATUS_INVALID_NETWORK_RESPONSE = 0xC00000C3
STATUS_INSUFFICIENT_RESOURCES = 0xC000009A
STATUS_ACCESS_DENIED = 0xC0000022
STATUS_LOGON_FAILURE = 0xC000006D
STATUS_MORE_ENTRIES = 0x00000105
STATUS_BUFFER_OVERFLOW = 0x80000005
RPC_NT_UNKNOWN_IF = 0xC0020012
RPC_NT_CALL_FAILED = 0xC002001B
RPC_NT_PROCNUM_OUT_OF_RANGE = 0xC002002E
RPC_NT_BAD_STUB_DATA = 0xC003000C
EPT_NT_NOT_REGISTERED = 0xC0020036
ERROR_ACCESS_DENIED = 5

WAIT = pace.seconds(2)  # seconds: the connections' time-out
TIMEOUT = pace.timeout(2)
PROMPT = 0.75 * WAIT  # seconds: anything but a time-out must fail faster than the time-out

VECTORS = {c["name"]: c for c in cases()}
TESTS = os.path.dirname(os.path.abspath(__file__))


def connection_type(module):
    return getattr(importlib.import_module("kelta.dcerpc." + module), module)


def signature(module, op):
    """Parameter and output names from the method's doc string "S.op(a, b) -> (x, y)"."""
    doc = getattr(connection_type(module), op).__doc__.splitlines()[0]
    m = re.fullmatch(r"S\.(\w+)\((.*)\) -> (.*)", doc)
    assert m and m.group(1) == op, doc
    params = [p.strip() for p in m.group(2).split(",") if p.strip()]
    outs = m.group(3).strip()
    if outs == "None":
        return params, None
    if outs.startswith("("):
        return params, [o.strip() for o in outs[1:-1].split(",")]
    return params, outs


def operations(module):
    return sorted({c["values"]["@"].split(".", 1)[1] for c in VECTORS.values()
                   if c["direction"] == "in" and c["values"]["@"].startswith(module + ".")})


def arguments(module, op):
    params, _ = signature(module, op)
    values = VECTORS[f"{op} in"]["values"]
    return [build(values["in_" + p]) for p in params]


def answer_case(op):
    """The answer vector whose switching inputs are those of the "<op> in" request:
    "<op> out" or one of its "<op> out level N" siblings; None when none agrees."""
    asked = VECTORS[f"{op} in"]["values"]
    for name, case in VECTORS.items():
        if name == f"{op} out" or name.startswith(f"{op} out level "):
            if all(asked.get(k) == v for k, v in case["values"].items() if k.startswith("in_")):
                return case
    return None


def disagreement(op):
    """The input on which the request and its only recorded answer differ."""
    asked = VECTORS[f"{op} in"]["values"]
    answered = VECTORS[f"{op} out"]["values"]
    return next(k for k, v in answered.items() if k.startswith("in_") and asked.get(k) != v)


def check_outputs(module, op, returned):
    _, outs = signature(module, op)
    values = answer_case(op)["values"]
    if outs is None:
        assert returned is None
    elif isinstance(outs, str):
        compare(returned, values["out_" + outs], "out_" + outs)
    else:
        assert isinstance(returned, tuple) and len(returned) == len(outs), returned
        for name, value in zip(outs, returned):
            compare(value, values["out_" + name], "out_" + name)


def answering(op, encoding="ndr", result=None):
    """A handler that insists on the vector's request and gives the vector's answer,
    its last four bytes (the result) replaced by `result` if given."""
    request = bytes.fromhex(VECTORS[f"{op} in"]["ndr"])
    answer = bytes.fromhex((answer_case(op) or VECTORS[f"{op} out"])[encoding])
    if result is not None:
        answer = answer[:-4] + result.to_bytes(4, "big" if encoding == "bigendian" else "little")

    def handle(opnum, stub, big_endian):
        assert not big_endian, "the client sends little-endian"
        assert stub == request, f"request {stub.hex()} != {request.hex()}"
        return ("response", answer)
    return handle


def status_of(excinfo):
    return excinfo.value.args[0]


def note_of(excinfo):
    """A transport failure's arguments are (code, text); where and why is its one note."""
    code, text = excinfo.value.args
    assert isinstance(code, int) and isinstance(text, str) and text
    (note,) = excinfo.value.__notes__
    return note


# ---- every operation ----------------------------------------------------------------

# (largest fragment, answer big-endian): one plain run, and one cut into small fragments
# both ways with the answer in the other byte order.
WAYS = {"plain": (rpcserver.MAX_FRAGMENT, False), "fragments-bigendian": (64, True)}
CALLS = [pytest.param(m, op, way, id=f"{m}.{op}-{way}")
         for m in MODULES for op in operations(m) for way in WAYS]


@pytest.mark.parametrize("module,op,way", CALLS)
def test_call(module, op, way):
    fragment, big_endian = WAYS[way]
    handler = answering(op, "bigendian" if big_endian else "ndr")
    with rpcserver.Server(handler, SYNTAXES[module], max_recv=fragment, max_send=fragment,
                          big_endian=big_endian) as server:
        conn = connection_type(module)(server.binding(TIMEOUT))
        try:
            if answer_case(op) is None:
                # The only answer on record disagrees with the request: at another level
                # (read at the level asked for, its union refuses it) or with another number
                # of items than were asked for (the answer does not unpack).
                expected = TypeError if disagreement(op).endswith("level") else kelta.NTSTATUSError
                with pytest.raises(expected) as refused:
                    getattr(conn, op)(*arguments(module, op))
                if expected is kelta.NTSTATUSError:
                    assert status_of(refused) == RPC_NT_BAD_STUB_DATA
            else:
                check_outputs(module, op, getattr(conn, op)(*arguments(module, op)))
        finally:
            assert server.errors == []
        assert server.requests == 1


def test_operation_count():
    assert (len(operations("netlogon")), len(operations("dorvex"))) == (45, 32)


# A result is the last four bytes of an answer.  Errors raise; success and warning
# codes return the outputs.
STATUSES = [
    ("netlogon", "netr_LogonSamLogonEx", STATUS_LOGON_FAILURE, kelta.NTSTATUSError),
    ("netlogon", "netr_ServerReqChallenge", STATUS_ACCESS_DENIED, kelta.NTSTATUSError),
    ("netlogon", "netr_LogonGetTrustRid", ERROR_ACCESS_DENIED, kelta.WERRORError),
    ("netlogon", "netr_LogonUasLogoff", ERROR_ACCESS_DENIED, kelta.WERRORError),
    ("netlogon", "netr_LogonSamLogonEx", STATUS_MORE_ENTRIES, None),
    ("netlogon", "netr_ServerReqChallenge", STATUS_BUFFER_OVERFLOW, None),
]


@pytest.mark.parametrize("module,op,result,error", STATUSES,
                         ids=[f"{s[1]}-{s[2]:#x}" for s in STATUSES])
def test_result(module, op, result, error):
    with rpcserver.Server(answering(op, result=result), SYNTAXES[module]) as server:
        conn = connection_type(module)(server.binding(TIMEOUT))
        if error is None:
            check_outputs(module, op, getattr(conn, op)(*arguments(module, op)))
        else:
            with pytest.raises(error) as e:
                getattr(conn, op)(*arguments(module, op))
            assert status_of(e) == result
        assert server.errors == []


# ---- the endpoint mapper ------------------------------------------------------------

def on_port_135(ports_for, **options):
    """A server for netlogon and an endpoint mapper on port 135 of the same loopback
    address that no other mapper uses already."""
    for tries in range(20):
        host = f"127.{os.getpid() % 200 + 20}.{tries + 1}.{int(time.time() * 1000) % 250 + 1}"
        server = rpcserver.Server(answering("netr_LogonGetTrustRid"), host=host)
        try:
            epm = rpcserver.mapper(ports_for(server), host=host, **options)
        except PermissionError:
            server.close()
            pytest.skip("listening on port 135 needs privileges")
        except OSError:
            server.close()
            continue
        return server, epm
    pytest.fail("no loopback address with port 135 free")


def call_trust_rid(conn):
    op = "netr_LogonGetTrustRid"
    check_outputs("netlogon", op, getattr(conn, op)(*arguments("netlogon", op)))


MAPPERS = {"plain": {}, "bigendian": {"big_endian": True}, "fragments": {"max_send": 48, "max_recv": 48}}


@pytest.mark.parametrize("way", MAPPERS)
def test_mapper_names_the_port(way):
    # The tower names 127.0.0.1, but the client must go to the host it was given.
    server, epm = on_port_135(lambda s: {rpcserver.NETLOGON_SYNTAX: s.port}, **MAPPERS[way])
    with server, epm:
        call_trust_rid(connection_type("netlogon")(f"ncacn_ip_tcp:{server.host}[{TIMEOUT}]"))
        assert (epm.requests, server.requests) == (1, 1)
        assert server.errors == epm.errors == []


def test_mapper_without_the_interface():
    server, epm = on_port_135(lambda s: {rpcserver.DORVEX_SYNTAX: s.port})
    with server, epm:
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(f"ncacn_ip_tcp:{server.host}[{TIMEOUT}]")
        assert status_of(e) == EPT_NT_NOT_REGISTERED
        assert time.monotonic() - start < PROMPT
        assert server.connections == 0


# ---- bad peers ----------------------------------------------------------------------

def unused_port():
    """A port bound but not listening, so connecting to it is refused."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s


def test_connection_refused():
    with unused_port() as s:
        port = s.getsockname()[1]
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(f"ncacn_ip_tcp:127.0.0.1[{port},{TIMEOUT}]")
    assert status_of(e) == STATUS_CONNECTION_REFUSED
    assert time.monotonic() - start < PROMPT
    assert f"127.0.0.1 port {port}" in note_of(e)


def test_unknown_host():
    start = time.monotonic()
    with pytest.raises(kelta.NTSTATUSError) as e:
        connection_type("netlogon")(f"ncacn_ip_tcp:no-such-host.invalid[135,{TIMEOUT}]")
    assert status_of(e) == STATUS_BAD_NETWORK_NAME
    assert time.monotonic() - start < PROMPT
    assert "no-such-host.invalid" in note_of(e)


@pytest.mark.parametrize("misbehave,syntax", [("refuse-bind", rpcserver.NETLOGON_SYNTAX),
                                              (None, rpcserver.DORVEX_SYNTAX)],
                         ids=["bind-refused", "other-interface"])
def test_bind_refused(misbehave, syntax):
    with rpcserver.Server(None, syntax, misbehave=misbehave) as server:
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(server.binding(TIMEOUT))
        assert status_of(e) == STATUS_ACCESS_DENIED
        assert time.monotonic() - start < PROMPT
        assert (server.binds, server.requests) == (1, 0)


FAULTS = [(0, RPC_NT_CALL_FAILED), (0x1C010002, RPC_NT_PROCNUM_OUT_OF_RANGE),
          (0x1C010003, RPC_NT_UNKNOWN_IF), (5, STATUS_ACCESS_DENIED),
          (0x6F7, RPC_NT_BAD_STUB_DATA), (0x1C00001A, RPC_NT_CALL_FAILED)]


@pytest.mark.parametrize("code,status", FAULTS, ids=[f"{c:#x}" for c, _ in FAULTS])
def test_fault_keeps_the_connection(code, status):
    plain = answering("netr_LogonGetTrustRid")
    calls = []

    def handle(opnum, stub, big_endian):
        calls.append(opnum)
        return ("fault", code) if len(calls) == 1 else plain(opnum, stub, big_endian)

    with rpcserver.Server(handle) as server:
        conn = connection_type("netlogon")(server.binding(TIMEOUT))
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            call_trust_rid(conn)
        assert status_of(e) == status
        assert time.monotonic() - start < PROMPT
        assert f"fault {code:#010x}" in note_of(e).lower()
        call_trust_rid(conn)
        assert (server.connections, server.requests) == (1, 2)
        assert server.errors == []


def truncated(opnum, stub, big_endian):
    answer = bytes.fromhex(VECTORS["netr_LogonGetTrustRid out"]["ndr"])
    return ("response", answer[:-2])


# (misbehaviour, handler, status, seconds at least): each breaks the connection.
BROKEN = [
    ("silent", None, STATUS_IO_TIMEOUT, WAIT),
    ("hang-up", None, STATUS_CONNECTION_DISCONNECTED, 0),
    ("garbage", None, STATUS_INVALID_NETWORK_RESPONSE, 0),
    ("other-call-id", answering("netr_LogonGetTrustRid"), STATUS_INVALID_NETWORK_RESPONSE, 0),
    ("huge", None, STATUS_INSUFFICIENT_RESOURCES, 0),
    (None, truncated, RPC_NT_BAD_STUB_DATA, 0),
]


@pytest.mark.parametrize("misbehave,handler,status,at_least", BROKEN,
                         ids=[b[0] or "does-not-unpack" for b in BROKEN])
def test_broken_exchange(misbehave, handler, status, at_least):
    with rpcserver.Server(handler, misbehave=misbehave) as server:
        conn = connection_type("netlogon")(server.binding(TIMEOUT))
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            call_trust_rid(conn)
        took = time.monotonic() - start
        assert status_of(e) == status
        assert at_least <= took < at_least + PROMPT
        assert note_of(e)
        if status == RPC_NT_BAD_STUB_DATA:
            return  # the exchange itself went well; the connection may stay
        # Closed now: the next call fails at once and sends nothing.
        start = time.monotonic()
        with pytest.raises(kelta.NTSTATUSError) as e:
            call_trust_rid(conn)
        assert status_of(e) == STATUS_CONNECTION_DISCONNECTED
        assert time.monotonic() - start < pace.seconds(0.2)
        time.sleep(0.2)
        assert (server.connections, server.binds, server.requests) == (1, 1, 1)


def refused_connection():
    with unused_port() as s:
        host, port = s.getsockname()
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(f"ncacn_ip_tcp:{host}[{port},{TIMEOUT}]")
    return host, port, e


def unknown_host():
    with pytest.raises(kelta.NTSTATUSError) as e:
        connection_type("netlogon")(f"ncacn_ip_tcp:no-such-host.invalid[4321,{TIMEOUT}]")
    return "no-such-host.invalid", 4321, e


def unregistered_interface():
    server, epm = on_port_135(lambda s: {rpcserver.DORVEX_SYNTAX: s.port})
    with server, epm:
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(f"ncacn_ip_tcp:{server.host}[{TIMEOUT}]")
    return server.host, 135, e


def failed_opening(**server):
    with rpcserver.Server(None, **server) as s:
        with pytest.raises(kelta.NTSTATUSError) as e:
            connection_type("netlogon")(s.binding(TIMEOUT))
    return s.host, s.port, e


def failed_call(handler=None, calls=1, **server):
    """The failure of the last of `calls` calls on one connection, each of which fails."""
    with rpcserver.Server(handler, **server) as s:
        conn = connection_type("netlogon")(s.binding(TIMEOUT))
        for _ in range(calls):
            with pytest.raises(kelta.NTSTATUSError) as e:
                call_trust_rid(conn)
    return s.host, s.port, e


# Every kind of failure of the transport, each giving the host and port it talked to and what
# it raised.
FAILURES = {
    "refused": refused_connection,
    "unknown-host": unknown_host,
    "bind-refused": lambda: failed_opening(misbehave="refuse-bind"),
    "other-interface": lambda: failed_opening(syntax=rpcserver.DORVEX_SYNTAX),
    "not-registered": unregistered_interface,
    "closed-after-bind": lambda: failed_call(misbehave="close-after-bind"),
    "fault": lambda: failed_call(lambda *request: ("fault", 5)),
    "closed-before": lambda: failed_call(misbehave="hang-up", calls=2),
    **{b[0] or "does-not-unpack": (lambda b=b: failed_call(b[1], misbehave=b[0])) for b in BROKEN},
}


@pytest.mark.parametrize("kind", FAILURES)
def test_a_failure_note_names_host_and_port(kind):
    host, port, e = FAILURES[kind]()
    assert f"{host} port {port}" in note_of(e), note_of(e)


def run_child(code, *args):
    """Runs `code` in a fresh interpreter with this folder on the path; its exit code,
    the last line it printed, and its error output."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([TESTS, os.environ.get("PYTHONPATH", "")]))
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code), *map(str, args)],
                           env=env, capture_output=True, text=True, timeout=pace.seconds(30))
    lines = child.stdout.strip().splitlines()
    return child.returncode, lines[-1] if lines else "", child.stderr


def test_closed_peer_raises_no_sigpipe():
    # The server hangs up after the bind; the many small fragments of a long request
    # then meet a closed socket, which would kill a process that does not ignore SIGPIPE.
    with rpcserver.Server(None, misbehave="close-after-bind", max_recv=32) as server:
        rc, out, err = run_child("""
            import signal, sys, time
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            import kelta
            from kelta.dcerpc import netlogon
            import test_calls
            conn = netlogon.netlogon(sys.argv[1])
            time.sleep(0.3)
            try:
                conn.netr_LogonGetDomainInfo(*test_calls.arguments("netlogon", "netr_LogonGetDomainInfo"))
            except kelta.NTSTATUSError as e:
                print(hex(e.args[0]))
            """, server.binding(TIMEOUT))
    assert rc == 0, f"child ended with {rc}: {err}"
    assert out == hex(STATUS_CONNECTION_DISCONNECTED)


BAD_BINDINGS = ["", "127.0.0.1", "ncacn_np:127.0.0.1", "ncalrpc:", "ncacn_ip_tcp:",
                "ncacn_ip_tcp:127.0.0.1[", "ncacn_ip_tcp:127.0.0.1[x]",
                "ncacn_ip_tcp:127.0.0.1[65536]", "ncacn_ip_tcp:127.0.0.1[-1]",
                "ncacn_ip_tcp:127.0.0.1[135,timeout=]", "ncacn_ip_tcp:127.0.0.1[135,timeout=-1]",
                "ncacn_ip_tcp:127.0.0.1[135,sign]", "ncacn_ip_tcp:127.0.0.1[135]x"]


FORMS = ("ncacn_ip_tcp:HOST, ", "ncacn_ip_tcp:HOST[PORT], ", "ncacn_ip_tcp:HOST[PORT,timeout=SECONDS], ",
         "ncacn_ip_tcp:HOST[timeout=SECONDS]")


@pytest.mark.parametrize("binding", BAD_BINDINGS)
def test_malformed_binding(binding):
    with pytest.raises(ValueError) as e:
        connection_type("netlogon")(binding)
    for form in FORMS:
        assert str(e.value).count(form) == 1, str(e.value)


# (binding, the place the message names): a secret may stand anywhere in the string, and no
# part of it is shown.
SECRETS_IN_BINDINGS = [
    ("ncacn_ip_tcp:administrator%hunter2@127.0.0.1[135]", "the host"),
    ("ncacn_ip_tcp:127.0.0.1[135,hunter2]", "option 2"),
    ("ncacn_ip_tcp:127.0.0.1[135,user%hunter2]", "option 2"),
    ("ncacn_ip_tcp:127.0.0.1[1,password=hunter2]", "option 2"),
    ("ncacn_ip_tcp:127.0.0.1[password=hunter2,135]", "option 1"),
    ("ncacn_ip_tcp:127.0.0.1[135,timeout=hunter2]", "option 2: timeout"),
    ("ncacn_ip_tcp:127.0.0.1[135,timeout=1,timeout=hunter2]", "twice"),
    ("ncacn_ip_tcp:127.0.0.1[135hunter2]", "the port"),
    ("ncacn_ip_tcp:127.0.0.1[1,password=hunter2", "]"),
    ("ncacn_ip_tcp:127.0.0.1[1,password=[hunter2]]", "brackets"),
    ("ncacn_np:127.0.0.1[password=hunter2]", "'ncacn_np'"),
    ("user%hunter2@ncacn_ip_tcp:127.0.0.1", "the transport"),
    ("127.0.0.1[password=hun:ter2]", "not a binding string"),
]


@pytest.mark.parametrize("binding,names", SECRETS_IN_BINDINGS)
def test_a_refused_binding_never_shows_a_secret(binding, names):
    with pytest.raises(ValueError) as e:
        connection_type("netlogon")(binding)
    message = str(e.value)
    assert "hun" not in message and "%" not in message and "@" not in message, message
    assert names in message, message


# (binding, the place the message names): a character that no binding string can carry (a
# lone surrogate, which no encoding holds, or a NUL, which ends a C string) stands in each
# place, written as {c}, beside a secret. It is refused like any other malformed binding
# string, by place, with nothing of the string shown and no exception of the conversion
# chained to it.
CHARACTERS_IN_BINDINGS = [
    ("{c}ncacn_ip_tcp:127.0.0.1[135,password=Secret123]", "the transport"),
    ("ncacn_ip{c}tcp:127.0.0.1[135,password=Secret123]", "the transport"),
    ("ncacn_ip_tcp:user%Secret123{c}@127.0.0.1", "the host"),
    ("ncacn_ip_tcp:127.0.0.1{c}Secret123[135]", "the host"),
    ("ncacn_ip_tcp:127.0.0.1[13{c}5,password=Secret123]", "the port"),
    ("ncacn_ip_tcp:127.0.0.1[135,password=Secret123{c}]", "option 2"),
    ("ncacn_ip_tcp:127.0.0.1[135,timeout=1{c},Secret123]", "option 2: timeout"),
    ("ncacn_ip_tcp:127.0.0.1[135,timeout=1,Secret123{c}]", "option 3"),
]
UNCARRIED = {"low-surrogate": "\udc80", "high-surrogate": "\ud800", "nul": "\x00"}


@pytest.mark.parametrize("module", MODULES)
@pytest.mark.parametrize("character", UNCARRIED)
@pytest.mark.parametrize("binding,names", CHARACTERS_IN_BINDINGS)
def test_a_character_no_binding_carries_is_refused_by_place(binding, names, character, module):
    c = UNCARRIED[character]
    with pytest.raises(ValueError) as e:
        connection_type(module)(binding.format(c=c))
    refusal = e.value
    assert type(refusal) is ValueError, repr(refusal)
    message = str(refusal)
    for shown in (message, repr(refusal), repr(refusal.args)):
        assert "Secret" not in shown and c not in shown and "%" not in shown, shown
    assert names in message, message
    for form in FORMS:
        assert form in message, message
    assert refusal.__context__ is None and refusal.__cause__ is None


class ConfPath:
    def __fspath__(self):
        return "/etc/kelta.conf"


# (lp_ctx, the type name that its refusal names, or None where it is a path)
LP_CTXS = [(None, None), ("/etc/kelta.conf", None), (b"/etc/kelta.conf", None),
           (pathlib.PurePosixPath("/etc/kelta.conf"), None), (ConfPath(), None),
           (7, "int"), (bytearray(b"/etc/kelta.conf"), "bytearray"), (object(), "object")]


@pytest.mark.parametrize("lp_ctx,refused", LP_CTXS, ids=[type(p).__name__ for p, _ in LP_CTXS])
def test_lp_ctx_is_any_path(lp_ctx, refused):
    with rpcserver.Server(answering("netr_LogonGetTrustRid")) as server:
        if refused is None:
            call_trust_rid(connection_type("netlogon")(server.binding(TIMEOUT), lp_ctx))
            return
        with pytest.raises(TypeError) as e:
            connection_type("netlogon")(server.binding(TIMEOUT), lp_ctx=lp_ctx)
        assert str(e.value) == f"lp_ctx must be None or a path, not {refused}"
        time.sleep(0.3)
        assert server.connections == 0


@pytest.mark.parametrize("args,kwargs", [((None, object()), {}), ((), {"credentials": "alice"})],
                         ids=["positional", "keyword"])
def test_credentials_refused_before_sending(args, kwargs):
    with rpcserver.Server(None) as server:
        with pytest.raises((ValueError, TypeError)):
            connection_type("netlogon")(server.binding(TIMEOUT), *args, **kwargs)
        time.sleep(0.3)
        assert server.connections == 0


def test_demo_against_the_standin():
    demo = os.path.join(os.path.dirname(TESTS), "examples", "demo.py")
    child = subprocess.run([sys.executable, demo], capture_output=True, text=True,
                           timeout=pace.seconds(60), stdin=subprocess.DEVNULL)
    assert child.returncode == 0, child.stderr
    assert "CHECKS NO SECRETS" in child.stdout
    assert "alice is logged on" in child.stdout
    assert f"NTSTATUSError {STATUS_LOGON_FAILURE:#010x}" in child.stdout
    # The second act: the stand-in identity daemon's made-up alice, her uid, and a name it
    # does not know (STATUS_NONE_MAPPED); then the daemon is stopped and says so.
    _, started, act_two = child.stdout.partition("== act two")
    assert started, child.stdout
    alice = "S-1-5-21-1004336348-1177238915-682003330-1104"
    assert "CHECKS NO SECRETS, MADE-UP DATA" in act_two
    assert f"EXAMPLE\\alice is a user, SID {alice}\n" in act_two
    assert f"{alice} is Unix uid 10001\n" in act_two
    assert f"EXAMPLE\\mallory is unknown: NTSTATUSError {0xC0000073:#010x}" in act_two
    assert child.stderr.count("standin_daemon: stopped") == 1


def test_packer_sites_have_tags_of_their_own():
    # An argument and the same member of the operation record are two sites.
    netlogon = importlib.import_module("kelta.dcerpc.netlogon")
    tag = r"(librpc/gen_ndr/py_netlogon\.cpp:\d+): Expected type "
    with rpcserver.Server(None) as server:
        conn = netlogon.netlogon(server.binding(TIMEOUT))
        pairs = [
            (lambda: conn.netr_ServerReqChallenge("dc", "ws", 5), "'py_credentials'",
             lambda: setattr(netlogon.netr_ServerReqChallenge(), "in_credentials", 5), "'value'"),
            (lambda: conn.netr_DsRAddressToSitenamesW("dc", [5]),
             r"'PyList_GET_ITEM\(py_addresses, addresses_cntr_1\)'",
             lambda: setattr(netlogon.netr_DsRAddressToSitenamesW(), "in_addresses", [5]),
             r"'PyList_GET_ITEM\(value, addresses_cntr_1\)'"),
        ]
        tags = []
        for call, call_name, attribute, attribute_name in pairs:
            for write, name in ((call, call_name), (attribute, attribute_name)):
                with pytest.raises(TypeError) as e:
                    write()
                match = re.match(f"^{tag}'[^']+' for {name} of type 'int'$", str(e.value))
                assert match, str(e.value)
                tags.append(match.group(1))
        assert len(set(tags)) == len(tags), tags

"""A small connection-oriented DCE/RPC server over TCP, in pure Python.

It serves one interface syntax with the NDR transfer syntax, unauthenticated.
The server runs in a forked process of its own, so that it never competes
with the client under test for the interpreter lock; `in_process=True` serves
from threads instead.  Each accepted connection gets a thread; a call is answered by
`handler(opnum, stub, big_endian)`, where `stub` is the reassembled NDR bytes
of the request and `big_endian` their byte order, and which returns

    ("response", ndr_bytes)              answered in the request's byte order,
    ("response", ndr_bytes, big_endian)  answered in the order given,
    ("fault", code)                      a fault packet with that code.

Long answers are cut into fragments of at most the size agreed at bind.
Only loopback addresses are accepted for listening.

`misbehave` makes the server a bad peer, for testing clients:

    "refuse-bind"    answer every bind with a bind refusal
    "close-after-bind"  accept the bind, then hang up before any request
    "hang-up"        answer a request with half a packet header, then hang up
    "silent"         read requests and never answer them
    "garbage"        answer a request with bytes that are no packet
    "other-call-id"  answer with the id of another call
    "huge"           announce a 4 GiB answer and stream fragments of it until
                     more than 64 MiB are out or the client hangs up; the last
                     fragment never comes

Counters `connections`, `binds` and `requests` (complete requests received,
over all connections) let a test see what reached the server; `errors` lists
the exceptions that the handler raised (each such call is answered with the
fault for bad stub data).

An endpoint mapper is the same server with `mapper_handler(ports)` for the
mapper's syntax, normally on port 135.
"""
import ipaddress
import multiprocessing
import os
import signal
import socket
import struct
import threading
import time
import uuid

NETLOGON_SYNTAX = ("12345678-1234-abcd-ef00-01234567cffb", 1)
DORVEX_SYNTAX = ("9eeb4129-94e2-4430-a3e1-826e6af0f447", 1)
MAPPER_SYNTAX = ("e1af8308-5d1f-11c9-91a4-08002b14a0fa", 3)
NDR_SYNTAX = ("8a885d04-1ceb-11c9-9fe8-08002b104860", 2)

REQUEST, RESPONSE, FAULT, BIND, BIND_ACK, BIND_NAK = 0, 2, 3, 11, 12, 13
FIRST, LAST = 1, 2
HEADER = 16          # common header
CALL_HEADER = 24     # request, response and fault
MAX_FRAGMENT = 5840
MAX_REQUEST = 16 << 20  # refuse to reassemble more than this
HUGE_LIMIT = (64 << 20) + (1 << 20)  # how far "huge" streams at most
NOT_REGISTERED = 0x16C9A0D6  # the endpoint mapper's "no such entry"

MISBEHAVIOURS = ("refuse-bind", "close-after-bind", "hang-up", "silent", "garbage",
                 "other-call-id", "huge")


def syntax_bytes(syntax, big_endian=False):
    """The 20 bytes of an interface or transfer syntax as NDR writes them."""
    text, version = syntax
    raw = uuid.UUID(text).bytes if big_endian else uuid.UUID(text).bytes_le
    return raw + struct.pack(">I" if big_endian else "<I", version)


class Server:
    """Listens at once; serves in a forked process of its own (the default), or in
    threads of this process with `in_process=True`, where the client's threads
    and the server's share the interpreter lock."""

    def __init__(self, handler, syntax=NETLOGON_SYNTAX, host="127.0.0.1", port=0, *,
                 misbehave=None, max_recv=MAX_FRAGMENT, max_send=MAX_FRAGMENT,
                 big_endian=None, lifetime=60.0, in_process=False):
        if not ipaddress.ip_address(host).is_loopback:
            raise ValueError(f"{host} is not a loopback address")
        if misbehave not in (None,) + MISBEHAVIOURS:
            raise ValueError(f"unknown misbehaviour {misbehave!r}")
        self.handler = handler
        self.syntax = syntax
        self.misbehave = misbehave
        self.max_recv = max_recv      # largest fragment we take, announced at bind
        self.max_send = max_send      # largest fragment we send
        self.big_endian = big_endian  # None: answer in the request's byte order
        self.deadline = time.monotonic() + lifetime  # no connection outlives this
        mp = multiprocessing.get_context("fork")
        self._counts = mp.Array("q", 3)  # connections, binds, requests
        self._stop = mp.Event()
        self._errors = []
        self._reports, self._report_to = mp.Pipe(duplex=False)
        self._lock = threading.Lock()
        self._peers = set()
        self._threads = []
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((host, port))
        self._listener.listen(16)
        self._listener.settimeout(0.1)
        self.host, self.port = self._listener.getsockname()
        self.pid = None
        if in_process:
            self._runner = threading.Thread(target=self._serve_all, daemon=True)
            self._runner.start()
        else:
            self._runner = mp.Process(target=self._serve_all, daemon=True)
            self._runner.start()
            self.pid = self._runner.pid
            self._listener.close()  # the child has its own

    connections = property(lambda self: self._counts[0])
    binds = property(lambda self: self._counts[1])
    requests = property(lambda self: self._counts[2])

    @property
    def errors(self):
        """What went wrong in the server's handlers so far, as texts."""
        while self._reports.poll():
            self._errors.append(self._reports.recv())
        return list(self._errors)

    def binding(self, options=""):
        extra = f",{options}" if options else ""
        return f"ncacn_ip_tcp:{self.host}[{self.port}{extra}]"

    def close(self):
        self._stop.set()
        self._runner.join(5)
        if self.pid is not None and self._runner.is_alive():
            os.kill(self.pid, signal.SIGKILL)  # our own child, by its id
            self._runner.join(5)
        self.errors  # collect what the child reported

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- connections ---------------------------------------------------------------

    def _running(self):
        return not self._stop.is_set() and time.monotonic() < self.deadline

    def _count(self, i):
        with self._counts.get_lock():
            self._counts[i] += 1

    def _report(self, text):
        with self._lock:
            self._report_to.send(text)

    def _serve_all(self):
        while self._running():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            self._count(0)
            with self._lock:
                self._peers.add(conn)
            t = threading.Thread(target=self._serve, args=(conn,), daemon=True)
            self._threads.append(t)
            t.start()
        self._listener.close()
        with self._lock:
            peers = list(self._peers)
        for s in peers:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        for t in self._threads:
            t.join(5)

    def _serve(self, conn):
        try:
            conn.settimeout(0.2)
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            _Peer(self, conn).run()
        except (ConnectionError, _Closed):
            pass
        except Exception as e:
            self._report(f"{type(e).__name__}: {e}")
        finally:
            with self._lock:
                self._peers.discard(conn)
            conn.close()


class _Closed(Exception):
    pass


class _Peer:
    """One client connection: reads packets, answers them."""

    def __init__(self, server, conn):
        self.server = server
        self.conn = conn
        self.send_limit = server.max_send
        self.pending = {}  # call id -> (opnum, [stub chunks], big_endian)

    def recv_exact(self, n):
        data = bytearray()
        while len(data) < n:
            if not self.server._running():
                raise _Closed()
            try:
                chunk = self.conn.recv(n - len(data))
            except socket.timeout:
                continue
            if not chunk:
                raise _Closed()
            data += chunk
        return bytes(data)

    def read_packet(self):
        head = self.recv_exact(HEADER)
        if head[0] != 5 or head[1] != 0:
            raise _Closed()
        big = head[4] & 0xF0 == 0
        e = ">" if big else "<"
        length, auth_length, call_id = struct.unpack(e + "HHI", head[8:16])
        if length < HEADER or auth_length:
            raise _Closed()
        body = self.recv_exact(length - HEADER)
        return head[2], head[3], big, call_id, body

    def run(self):
        while self.server._running():
            ptype, flags, big, call_id, body = self.read_packet()
            if ptype == BIND:
                self.on_bind(call_id, big, body)
                if self.server.misbehave == "close-after-bind":
                    return
            elif ptype == REQUEST:
                self.on_request(flags, call_id, big, body)
            else:
                raise _Closed()  # nothing else is expected from a client

    # ---- packets -------------------------------------------------------------------

    def packet(self, ptype, flags, call_id, body, big):
        e = ">" if big else "<"
        drep = b"\x00\x00\x00\x00" if big else b"\x10\x00\x00\x00"
        head = bytes([5, 0, ptype, flags]) + drep
        return head + struct.pack(e + "HHI", HEADER + len(body), 0, call_id) + body

    def send(self, data):
        # The socket's short time-out serves the reads; a slow reader on the other side must
        # not end a send, so it waits here for as long as the server runs.
        view = memoryview(data)
        while view:
            if not self.server._running():
                raise _Closed()
            try:
                view = view[self.conn.send(view):]
            except socket.timeout:
                continue

    def on_bind(self, call_id, big, body):
        srv = self.server
        e = ">" if big else "<"
        out_big = big if srv.big_endian is None else srv.big_endian
        oe = ">" if out_big else "<"
        srv._count(1)
        if srv.misbehave == "refuse-bind":
            self.send(self.packet(BIND_NAK, FIRST | LAST, call_id, struct.pack(oe + "H", 4), out_big))
            return
        _max_send, max_recv, _group, n_contexts = struct.unpack(e + "HHIB", body[:9])
        self.send_limit = max(CALL_HEADER + 8, min(srv.max_send, max_recv))
        result, reason = 2, 1  # abstract syntax not supported
        if n_contexts >= 1 and len(body) >= 12 + 44:
            context = body[12:]
            n_transfer = context[2]
            abstract = context[4:24]
            offered = [context[24 + 20 * i: 44 + 20 * i] for i in range(n_transfer)]
            if abstract != syntax_bytes(srv.syntax, big):
                result, reason = 2, 1
            elif syntax_bytes(NDR_SYNTAX, big) not in offered:
                result, reason = 2, 2  # transfer syntaxes not supported
            else:
                result, reason = 0, 0
        address = f"{srv.port}".encode() + b"\x00"
        ack = struct.pack(oe + "HHI", srv.max_send, srv.max_recv, 0x1234)
        ack += struct.pack(oe + "H", len(address)) + address
        ack += b"\x00" * (-(HEADER + len(ack)) % 4)
        ack += struct.pack(oe + "B3xHH", 1, result, reason) + syntax_bytes(NDR_SYNTAX, out_big)
        self.send(self.packet(BIND_ACK, FIRST | LAST, call_id, ack, out_big))

    def on_request(self, flags, call_id, big, body):
        e = ">" if big else "<"
        _hint, _context, opnum = struct.unpack(e + "IHH", body[:8])
        stub = body[8:]
        if flags & 0x80:  # an object UUID stands before the stub
            stub = stub[16:]
        if flags & FIRST:
            self.pending[call_id] = (opnum, [], big)
        if call_id not in self.pending:
            raise _Closed()
        chunks = self.pending[call_id][1]
        chunks.append(stub)
        if sum(map(len, chunks)) > MAX_REQUEST:
            raise _Closed()
        if not flags & LAST:
            return
        opnum, chunks, big = self.pending.pop(call_id)
        srv = self.server
        srv._count(2)
        misbehave = srv.misbehave
        if misbehave == "silent":
            return
        if misbehave == "hang-up":
            self.send(self.packet(RESPONSE, FIRST | LAST, call_id, b"\x00" * 8, big)[:10])
            raise _Closed()
        if misbehave == "garbage":
            self.send(b"HTTP/1.1 400 Bad Request\r\n\r\n" + b"\xff" * 40)
            return
        if misbehave == "huge":
            self.stream_huge(call_id, big)
            raise _Closed()
        try:
            answer = srv.handler(opnum, b"".join(chunks), big)
        except Exception as e:  # reported, and answered as bad stub data
            srv._report(f"{type(e).__name__}: {e}")
            answer = ("fault", 0x6F7)
        if misbehave == "other-call-id":
            call_id += 1000
        if answer[0] == "fault":
            out_big = big if srv.big_endian is None else srv.big_endian
            fe = ">" if out_big else "<"
            body = struct.pack(fe + "IHBxI4x", 0, 0, 0, answer[1] & 0xFFFFFFFF)
            self.send(self.packet(FAULT, FIRST | LAST, call_id, body, out_big))
            return
        ndr = answer[1]
        out_big = answer[2] if len(answer) > 2 else (big if srv.big_endian is None else srv.big_endian)
        self.send_response(call_id, ndr, out_big)

    def send_response(self, call_id, ndr, big):
        e = ">" if big else "<"
        per_fragment = (self.send_limit - CALL_HEADER) // 8 * 8
        sent = 0
        while True:
            chunk = ndr[sent:sent + per_fragment]
            flags = (FIRST if sent == 0 else 0) | (LAST if sent + len(chunk) == len(ndr) else 0)
            body = struct.pack(e + "IHxx", len(ndr) - sent, 0) + chunk
            self.send(self.packet(RESPONSE, flags, call_id, body, big))
            sent += len(chunk)
            if sent == len(ndr):
                return

    def stream_huge(self, call_id, big):
        e = ">" if big else "<"
        per_fragment = (self.send_limit - CALL_HEADER) // 8 * 8
        body = struct.pack(e + "IHxx", 0xFFFFFFF0, 0) + b"\x00" * per_fragment
        first = self.packet(RESPONSE, FIRST, call_id, body, big)
        middle = self.packet(RESPONSE, 0, call_id, body, big)  # built once: only the count grows
        self.send(first)
        sent = per_fragment
        while sent < HUGE_LIMIT and self.server._running():
            self.send(middle)
            sent += per_fragment


# ---- the endpoint mapper -----------------------------------------------------------


def tower(syntax, port, address="127.0.0.1"):
    """A TCP tower: interface, NDR, connection-oriented, port, IPv4 address."""
    floors = []
    for s in (syntax, NDR_SYNTAX):
        text, version = s
        floors.append((b"\x0d" + uuid.UUID(text).bytes_le + struct.pack("<H", version & 0xFFFF),
                       struct.pack("<H", version >> 16)))
    floors.append((b"\x0b", b"\x00\x00"))
    floors.append((b"\x07", struct.pack(">H", port)))
    floors.append((b"\x09", socket.inet_aton(address)))
    out = struct.pack("<H", len(floors))
    for left, right in floors:
        out += struct.pack("<H", len(left)) + left + struct.pack("<H", len(right)) + right
    return out


def _requested_interface(stub, big):
    """The interface UUID and version of the tower in a map request, or None."""
    e = ">" if big else "<"
    try:
        pos = 4
        (object_ptr,) = struct.unpack_from(e + "I", stub, 0)
        if object_ptr:
            pos += 16
        (tower_ptr,) = struct.unpack_from(e + "I", stub, pos)
        if not tower_ptr:
            return None
        _size, length = struct.unpack_from(e + "II", stub, pos + 4)
        t = stub[pos + 12: pos + 12 + length]
        left_len = struct.unpack_from("<H", t, 2)[0]
        left = t[4:4 + left_len]
        if left_len != 19 or left[0] != 0x0D:
            return None
        minor = struct.unpack_from("<H", t, 4 + left_len + 2)[0]
        return str(uuid.UUID(bytes_le=left[1:17])), struct.unpack("<H", left[17:19])[0] | minor << 16
    except struct.error:
        return None


def mapper_handler(ports, address="127.0.0.1", big_endian=None):
    """Answers the mapper's operation 3 from `ports`: {syntax: TCP port}, in the
    request's byte order or in the one given."""
    def handle(opnum, stub, big):
        if opnum != 3:
            return ("fault", 0x1C010002)
        wanted = _requested_interface(stub, big)
        e = ">" if big else "<"
        max_towers = struct.unpack_from(e + "I", stub, len(stub) - 4)[0] if len(stub) >= 4 else 1
        out_big = big if big_endian is None else big_endian
        e = ">" if out_big else "<"
        found = [tower(s, p, address) for s, p in ports.items() if wanted and
                 (s[0].lower(), s[1]) == (wanted[0], wanted[1])][:max(max_towers, 1)]
        out = b"\x00" * 20 + struct.pack(e + "I", len(found))
        out += struct.pack(e + "III", max(max_towers, len(found)), 0, len(found))
        out += b"".join(struct.pack(e + "I", 0x20000 + 4 * i) for i in range(len(found)))
        for t in found:
            out += b"\x00" * (-len(out) % 4)
            out += struct.pack(e + "II", len(t), len(t)) + t
        out += b"\x00" * (-len(out) % 4)
        return ("response", out + struct.pack(e + "I", 0 if found else NOT_REGISTERED), out_big)
    return handle


def mapper(ports, host="127.0.0.1", port=135, **options):
    """An endpoint mapper listening on `host`, naming the ports in `ports`."""
    handler = mapper_handler(ports, host, options.get("big_endian"))
    return Server(handler, MAPPER_SYNTAX, host, port, **options)


NO_SUCH_OPERATION = 0x1C010002  # fault code: the interface has no such operation


def record_handler(operations, log=None):
    """A handler that answers through operation record types: `operations` maps an operation
    number to (record type, fill), where fill(record) sets the outputs and the result of a
    record whose inputs the request filled. `log`, if given, hears of every answer."""
    def handle(opnum, stub, big_endian):
        if opnum not in operations:
            return ("fault", NO_SUCH_OPERATION)
        record_type, fill = operations[opnum]
        r = record_type()
        r.__ndr_unpack_in__(stub, bigendian=big_endian, ndr64=False)
        fill(r)
        if log:
            log(f"{record_type.__name__} -> result {r.result[0] & 0xFFFFFFFF:#010x}")
        return ("response", r.__ndr_pack_out__(bigendian=big_endian, ndr64=False))
    return handle

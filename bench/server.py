"""A minimal DCE/RPC peer for the benchmark: it answers fixed bytes as fast as Python can.

It runs in a forked process of its own, so that it never competes with the client
being measured for the interpreter lock.  Every connection gets a thread.
A bind is accepted with the NDR transfer syntax; a request is answered with the same
response packet every time, with only the call id copied from the request.  With
`failing`, every tenth request is answered with a fault and every tenth but five with
a stub whose result is ERROR_ACCESS_DENIED, so that both ways of failing are taken.

The first bind and request packets that arrive are sent back to the parent through a
pipe, so that a bare socket can replay exactly what the client sent.
"""
import multiprocessing
import os
import signal
import socket
import struct
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import rpcserver  # noqa: E402  (the syntaxes and packet types of the test server)

HEADER = 16
FIRST_LAST = 3
LITTLE = b"\x10\x00\x00\x00"


def packet(ptype, call_id, body):
    return bytes([5, 0, ptype, FIRST_LAST]) + LITTLE + struct.pack("<HHI", HEADER + len(body), 0, call_id) + body


def bind_ack(call_id, port):
    address = f"{port}".encode() + b"\x00"
    ack = struct.pack("<HHI", 5840, 5840, 0x1234) + struct.pack("<H", len(address)) + address
    ack += b"\x00" * (-(HEADER + len(ack)) % 4)
    ack += struct.pack("<B3xHH", 1, 0, 0) + rpcserver.syntax_bytes(rpcserver.NDR_SYNTAX)
    return packet(rpcserver.BIND_ACK, call_id, ack)


def response(stub):
    return bytearray(packet(rpcserver.RESPONSE, 0, struct.pack("<IHxx", len(stub), 0) + stub))


def fault(code):
    return bytearray(packet(rpcserver.FAULT, 0, struct.pack("<IHBxI4x", 0, 0, 0, code)))


class Server:
    """Listens on a free loopback port and serves from a child process until closed."""

    def __init__(self, stub, failing=False):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self.port = self._listener.getsockname()[1]
        self._answers = [response(stub)]
        if failing:
            refused = response(stub[:-4] + struct.pack("<I", 5))  # ERROR_ACCESS_DENIED
            # Ten answers in turn: one fault, one refusal, eight good ones.
            self._answers = [fault(0x1C010002)] + [response(stub)] * 4 + [refused] + [response(stub)] * 4
        self._captured, self._capture_to = multiprocessing.get_context("fork").Pipe(duplex=False)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                self._captured.close()
                self._serve_all()
            finally:
                os._exit(0)
        self._listener.close()
        self._capture_to.close()

    def binding(self):
        return f"ncacn_ip_tcp:127.0.0.1[{self.port},timeout=10]"

    def first_packets(self):
        """(bind, request): the first of each that the server read, byte for byte."""
        return self._captured.recv()

    def close(self):
        os.kill(self.pid, signal.SIGTERM)  # our own child, by its id
        os.waitpid(self.pid, 0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- the child -------------------------------------------------------------------

    def _serve_all(self):
        self._first = {}
        self._lock = threading.Lock()
        while True:
            conn, _ = self._listener.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _keep_first(self, kind, data):
        with self._lock:
            if kind in self._first:
                return
            self._first[kind] = data
            if len(self._first) == 2:
                self._capture_to.send((self._first["bind"], self._first["request"]))

    def _serve(self, conn):
        recv, send = conn.recv, conn.sendall
        answers = [bytearray(a) for a in self._answers]  # the call id is written in place
        turn = 0
        try:
            while True:
                head = recv(HEADER, socket.MSG_WAITALL)
                if len(head) < HEADER:
                    return
                length = head[8] | head[9] << 8
                body = recv(length - HEADER, socket.MSG_WAITALL) if length > HEADER else b""
                if head[2] == rpcserver.BIND:
                    self._keep_first("bind", head + body)
                    send(bind_ack(int.from_bytes(head[12:16], "little"), self.port))
                    continue
                if head[2] != rpcserver.REQUEST:
                    return
                if turn == 0:
                    self._keep_first("request", head + body)
                answer = answers[turn % len(answers)]
                turn += 1
                answer[12:16] = head[12:16]
                send(answer)
        except OSError:
            pass
        finally:
            conn.close()

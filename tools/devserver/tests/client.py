"""A small client for the server's tests, written from the protocol's rules: it frames packets on
its own, computes the sign-in answers with hashlib's MD5, and counts what it receives."""

import hashlib
import os
import socket
import time

from ciphers import Salsa20
from store import Store
from wire import DataMap

DEMO = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "demo.json")


def demo_store():
    return Store.load(DEMO)


def md5(data):
    return hashlib.md5(data).digest()


class Closed(Exception):
    pass


class Received:
    def __init__(self, command, headers, body):
        self.command = command
        self.headers = headers  # names lower-cased
        self.body = body

    def get(self, name, default=None):
        return self.headers.get(name.lower(), default)

    def int(self, name):
        return int(self.headers.get(name.lower(), "0") or 0)

    def code(self):
        return int.from_bytes(self.body, "big") if len(self.body) in (4, 8) else 0

    def map(self):
        return DataMap.parse(self.body)

    def __repr__(self):
        return "Received(%r, %r, %r)" % (self.command, self.headers, self.body[:40])


def encode(command, headers=(), body=b""):
    """Client-style bytes: LF line ends, lower-cased names in byte order, Content-Length for a body."""
    fields = {name.lower(): str(value) for name, value in headers}
    if body:
        fields["content-length"] = str(len(body))
    out = command.encode() + b"\n"
    for name in sorted(fields):
        if fields[name]:
            out += name.encode() + b": " + fields[name].encode("latin-1") + b"\n"
    return out + b"\n" + body


class TestClient:
    def __init__(self, port, timeout=5.0):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.timeout = timeout
        self.buffer = b""
        self.received = 0
        self.resume_key = None
        self.key2 = None
        self.sub_id = 0
        self.profile = None
        self.skipped = []
        self._next_id = 32768

    def new_id(self):
        self._next_id += 1
        return self._next_id

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def send(self, command, headers=(), body=b""):
        self.sock.sendall(encode(command, headers, body))

    def _line(self, deadline):
        while b"\n" not in self.buffer:
            self._fill(deadline)
        line, _, self.buffer = self.buffer.partition(b"\n")
        if b"\r" in line:
            line = line[:line.rindex(b"\r")]
        return line.decode("latin-1")

    def _fill(self, deadline):
        remaining = deadline - time.time()
        if remaining <= 0:
            raise TimeoutError("nothing more from the server")
        self.sock.settimeout(remaining)
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            raise TimeoutError("nothing more from the server")
        except OSError:
            raise Closed()
        if not data:
            raise Closed()
        self.buffer += data

    def recv(self, timeout=None):
        deadline = time.time() + (timeout if timeout is not None else self.timeout)
        command = self._line(deadline)
        headers = {}
        while True:
            line = self._line(deadline)
            if not line:
                break
            name, colon, value = line.partition(":")
            if colon:
                headers[name.lower()] = value[1:] if value.startswith(" ") else value
        length = int(headers.get("content-length", "0") or 0)
        while len(self.buffer) < length:
            self._fill(deadline)
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        self.received += 1
        return Received(command, headers, body)

    def expect(self, command, timeout=None, **match):
        """The next packet with this command (and these header values); others are kept in skipped."""
        deadline = time.time() + (timeout if timeout is not None else self.timeout)
        while True:
            packet = self.recv(max(0.01, deadline - time.time()))
            if packet.command == command and all(packet.get(k.replace("_", "-")) == str(v) for k, v in match.items()):
                return packet
            self.skipped.append(packet)

    def closed_by_server(self, timeout=None):
        """True when the server closes the connection (after any packets still coming)."""
        deadline = time.time() + (timeout if timeout is not None else self.timeout)
        try:
            while True:
                self.skipped.append(self.recv(max(0.01, deadline - time.time())))
        except Closed:
            return True
        except TimeoutError:
            return False

    # Sign-in ----------------------------------------------------------------------------------

    def logon(self, name, sub_id=None):
        headers = [("Protocol-Version", "2.0"), ("App-Type", "PocketPC"), ("App-Identifier", "68797"),
                   ("Name", name), ("Capabilities", "1031")]
        if sub_id:
            headers.append(("Sub-Id", str(sub_id)))
        self.sock.sendall(b"LOGON\nClient-ID: WM" + b"0" * 40 + b"\nOperator: PC_CLIENT\n" + encode("", headers)[1:])

    def answer_enciphered(self, challenge_packet, password, presence=1):
        digest = md5(password.encode())
        challenge, nonce = challenge_packet.body[:16], challenge_packet.body[16:24]
        key1 = md5(digest + nonce)
        mine = os.urandom(16)
        self.send("AUTH", [("Encryption-Type", "1"), ("Online-Status", presence)],
                  Salsa20(key1, nonce).crypt(challenge + mine))
        self.key2 = md5(digest + mine)

    def sign_in(self, name, password, presence=1):
        """Signs in with the enciphered answer; returns the sign-in profile packet."""
        self.logon(name)
        challenge = self.expect("AUTH")
        if challenge.get("Encryption-Type") == "1":
            self.answer_enciphered(challenge, password, presence)
        else:
            self.key2 = None
            self.send("AUTH", [("Encryption-Type", "0"), ("Online-Status", presence), ("Name", name)],
                      password.encode())
        return self.read_profile()

    def read_profile(self):
        packet = self.expect("SUB PROFILE")
        iv_length = packet.int("IV")
        if iv_length:
            sealed = packet.int("RK")
            self.resume_key = Salsa20(self.key2, packet.body[:iv_length]).crypt(packet.body[len(packet.body) - sealed:])
            body = packet.body[iv_length:len(packet.body) - sealed]
        else:
            self.resume_key = packet.get("RK", "").encode()
            body = packet.body
        self.profile = DataMap.parse(body)
        self.sub_id = self.profile.int("Sub-Id")
        packet.profile = self.profile
        return packet

    def resume(self, name, sub_id, resume_key, received):
        """Resumes an earlier session; returns the server's challenge packet, answered."""
        self.logon(name, sub_id)
        challenge = self.expect("AUTH")
        if challenge.get("Encryption-Type") is not None:
            return challenge
        self.received = received
        self.send("AUTH", [("PS", received)], md5(resume_key.split(b"\x00")[0] + challenge.body.split(b"\x00")[0]))
        return challenge


class ServerTestCase:
    """Mixin for unittest cases: a server on a free loopback port with the demo data, and clients
    that are closed at the end."""

    resume_window = 300.0

    def setUp(self):
        from server import DevServer
        self.server = DevServer(demo_store(), resume_window=self.resume_window)
        self.port = self.server.start()[0]
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        self.server.stop()

    def connect(self, port=None):
        client = TestClient(port or self.port)
        self.clients.append(client)
        return client

    def signed_in(self, name="demo", password=None, presence=1):
        client = self.connect()
        client.sign_in(name, password or name, presence)
        client.expect("P")
        self.assertTrue(self.server.wait_until(lambda: self.server.session_of(client.sub_id) is not None, 5))
        return client

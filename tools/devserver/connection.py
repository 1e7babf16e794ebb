"""One client connection: a reader thread that frames packets and a writer thread that sends them,
applying the current faults on the way out."""

import collections
import itertools
import queue
import socket
import threading
import time

from faults import MALFORMED
from wire import FramingError, PacketReader, compress_packet

_ids = itertools.count(1)


class Session:
    """A signed-in user's session. It outlives its connection for the resume window."""

    def __init__(self, user):
        self.user = user
        self.conn = None
        self.sent = 0
        self.replay = collections.deque(maxlen=4000)  # (sequence number, packet)
        self.key2 = None
        self.resume_key = ""
        self.signed_in = False
        self.dropped_at = None
        self.presence = 1
        self.incoming = {}   # first piece's Mesg-Id -> message being received
        self.answered = {}   # Mesg-Id of a message piece -> code given, for re-sent pieces
        self.splits = {}     # first piece's Mesg-Id -> body of a split packet being received
        self.unacked = []    # (number of its last packet, message) not yet counted by the client
        self.registrations = {}  # registration id -> network type
        self.history_done = set()
        self.stored_delivered = False  # the answer to "MESG STORED" has ended

    def record(self, packet):
        self.sent += 1
        self.replay.append((self.sent, packet))

    def live(self):
        return self.conn is not None and not self.conn.closed


class Connection:
    def __init__(self, server, sock, port):
        self.server = server
        self.sock = sock
        self.port = port
        self.id = next(_ids)
        self.reader = PacketReader()
        self.session = None
        self.state = "logon"      # logon -> auth -> online
        self.challenge = None     # (challenge, nonce) of an enciphered sign-in
        self.resume = None        # (session, challenge text) of a resume
        self.plain = False
        self.logon = None
        self.closed = False
        self.reading = True
        self.settled = False      # the sign-in (or resume) answers are out
        self._queue = queue.Queue()
        self._close_lock = threading.Lock()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def start(self):
        threading.Thread(target=self._read_loop, name="devserver-read-%d" % self.id, daemon=True).start()
        threading.Thread(target=self._write_loop, name="devserver-write-%d" % self.id, daemon=True).start()

    def describe(self):
        user = self.session.user.name if self.session else (self.logon.get("Name") if self.logon else None)
        return {"conn": self.id, "port": self.port, "state": self.state, "user": user, "closed": self.closed}

    # Sending -----------------------------------------------------------------------------------

    def send(self, packet, counted=True):
        """Queues a packet. Counted packets take the session's next number and can be replayed
        after a resume."""
        if self.settled and self.server.faults.silent:
            return
        if counted and self.session is not None:
            self.session.record(packet)
        self._queue.put(("packet", packet))

    def send_raw(self, data):
        self._queue.put(("raw", bytes(data)))

    def send_malformed(self, kind):
        data, count = MALFORMED[kind]
        if self.session is not None:
            for _ in range(count):
                self.session.record(None)
        self.send_raw(data)

    def close_after_sending(self):
        self._queue.put(("close", None))

    def abort(self):
        """Closes at once, dropping whatever is queued."""
        with self._close_lock:
            if self.closed:
                return
            self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self._queue.put(("stop", None))

    def _write_loop(self):
        faults = self.server.faults
        while True:
            kind, item = self._queue.get()
            if self.closed or kind == "stop":
                return
            if kind == "close":
                self.abort()
                return
            if kind == "packet":
                command = item.command
                if self.state == "online" and faults.random_drop():
                    self.server.note("random drop of connection %d instead of sending %s" % (self.id, command))
                    self.abort()
                    return
                if faults.fire("drop_on_send", command):
                    self.server.note("dropping connection %d instead of sending %s" % (self.id, command))
                    self.abort()
                    return
                if faults.compress and len(item.body) >= max(1, faults.compress_min):
                    item = compress_packet(item)
                data = item.serialize()
                if faults.fire("cut_on_send", command):
                    self.server.note("cutting connection %d inside %s" % (self.id, command))
                    self._write(data[:max(1, len(data) // 2)])
                    self.abort()
                    return
                pause = faults.delay_for(command)
                if pause > 0:
                    time.sleep(pause)
                self.server.log_sent(self, item)
            else:
                data = item
            if not self._write(data):
                self.abort()
                return

    def _write(self, data):
        try:
            if self.server.faults.split_writes:
                for i in range(len(data)):
                    self.sock.sendall(data[i:i + 1])
                    time.sleep(0.001)
            else:
                self.sock.sendall(data)
            return True
        except OSError:
            return False

    # Receiving ---------------------------------------------------------------------------------

    def _read_loop(self):
        try:
            while not self.closed:
                if not self.reading:
                    time.sleep(0.05)
                    continue
                try:
                    data = self.sock.recv(65536)
                except OSError:
                    break
                if not data:
                    break
                try:
                    packets = self.reader.feed(data)
                except FramingError as error:
                    self.server.note("connection %d: %s" % (self.id, error))
                    break
                for packet in packets:
                    if self.closed:
                        break
                    self.server.dispatch(self, packet)
        finally:
            self.abort()
            self.server.on_closed(self)

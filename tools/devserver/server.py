"""The messaging server: sign-in, sessions, messages, profiles, contacts and groups."""

import base64
import os
import secrets
import socket
import threading
import time
import traceback

import bridges
import web
from ciphers import Salsa20, md5
from connection import Connection, Session
from faults import Faults
from store import Group, Message, SECTIONS, format_time, now_pair, parse_time
from wire import DataMap, DataMapError, Packet

PIECE_SIZE = 512
SPLIT_SIZE = 2048


def response(mesg_id, code, text=None, timestamp=False):
    packet = Packet("RESPONSE", [("Mesg-Id", mesg_id)])
    if text is not None:
        packet.set("Type", "1")
        packet.body = text.encode("utf-8")
    else:
        packet.body = int(code).to_bytes(4, "big")
    if timestamp:
        seconds, micros = now_pair()
        packet.set("Timestamp", "%010d%06d" % (seconds, micros))
    return packet


class DevServer:
    """Listens on loopback ports and serves the protocol. Use start(), then the control methods
    (inject_message, push, received, wait_for, set_faults, drop, ghost, ...), then stop()."""

    def __init__(self, store, ports=(0,), dead_ports=(), host="127.0.0.1", resume_window=300.0,
                 verbose=False, save_path=None):
        self.store = store
        self.lock = store.lock
        self.faults = Faults()
        self.host = host
        self.requested_ports = list(ports) or [0]
        self.requested_dead_ports = list(dead_ports)
        self.ports = []
        self.dead_ports = []
        self.resume_window = resume_window
        self.verbose = verbose
        self.save_path = save_path
        self.sessions = {}       # user id -> Session
        self.connections = {}    # connection id -> Connection
        self.held = []           # (connection, packet) kept back by the fault hold_commands
        self.received_log = []   # every packet the clients sent, in order
        self.sent_log = []       # every packet written to a client, in order
        self._sequence = 0       # orders entries across both logs
        self.notes = []
        self._changed = threading.Condition(self.lock)
        self._listeners = []
        self._running = False
        self.prepared_profiles = {}  # user id -> sign-in profile map bytes made ahead (prepare_profile)

    # Life cycle --------------------------------------------------------------------------------

    def start(self):
        self._running = True
        for port in self.requested_ports:
            self.ports.append(self._listen(port, dead=False))
        for port in self.requested_dead_ports:
            self.dead_ports.append(self._listen(port, dead=True))
        threading.Thread(target=self._janitor, name="devserver-janitor", daemon=True).start()
        return self.ports

    def stop(self):
        self._running = False
        for listener in self._listeners:
            try:
                listener.close()
            except OSError:
                pass
        for conn in list(self.connections.values()):
            conn.abort()
        if self.save_path:
            self.store.save(self.save_path)

    def _listen(self, port, dead):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((self.host, port))
        listener.listen(16)
        self._listeners.append(listener)
        bound = listener.getsockname()[1]
        threading.Thread(target=self._accept_loop, args=(listener, bound, dead),
                         name="devserver-accept-%d" % bound, daemon=True).start()
        return bound

    def _accept_loop(self, listener, port, dead):
        while self._running:
            try:
                sock, _ = listener.accept()
            except OSError:
                return
            if dead:
                # A server that takes the connection and closes it at once.
                sock.close()
                self.note("refused a connection on port %d" % port)
                continue
            conn = Connection(self, sock, port)
            with self.lock:
                self.connections[conn.id] = conn
            conn.start()

    def _janitor(self):
        while self._running:
            time.sleep(0.5)
            with self.lock:
                for uid, session in list(self.sessions.items()):
                    if session.conn is None and session.dropped_at is not None \
                            and time.time() - session.dropped_at > self.resume_window:
                        self.end_session(session)

    # Logs --------------------------------------------------------------------------------------

    def note(self, text):
        with self.lock:
            self.notes.append(text)
        if self.verbose:
            print("devserver: " + text, flush=True)

    def _entry(self, conn, packet, index):
        self._sequence += 1
        entry = {"index": index, "seq": self._sequence, "conn": conn.id, "command": packet.command,
                 "headers": packet.header_dict(), "body": packet.body,
                 "user": conn.session.user.name if conn.session else None,
                 "user_id": conn.session.user.id if conn.session else None}
        return entry

    def log_received(self, conn, packet):
        with self.lock:
            self.received_log.append(self._entry(conn, packet, len(self.received_log)))
            self._changed.notify_all()
        if self.verbose:
            print("devserver: <- [%d] %s %s (%d bytes)" % (conn.id, packet.command, packet.header_dict(),
                                                          len(packet.body)), flush=True)

    def log_sent(self, conn, packet):
        with self.lock:
            self.sent_log.append(self._entry(conn, packet, len(self.sent_log)))
            self._changed.notify_all()
        if self.verbose:
            print("devserver: -> [%d] %s %s (%d bytes)" % (conn.id, packet.command, packet.header_dict(),
                                                          len(packet.body)), flush=True)

    # Dispatch ----------------------------------------------------------------------------------

    PRE_SIGN_IN = {"LOGON", "AUTH", "URL", "BYE", "P"}

    def dispatch(self, conn, packet):
        self.log_received(conn, packet)
        if conn.state == "online" and self.faults.random_drop():
            self.note("random drop of connection %d at received %s" % (conn.id, packet.command))
            conn.abort()
            return
        if self.faults.fire("drop_on_recv", packet.command):
            self.note("dropping connection %d at received %s" % (conn.id, packet.command))
            conn.abort()
            return
        if self.faults.fire("ghost_on_recv", packet.command):
            self.note("ghosting connection %d at received %s" % (conn.id, packet.command))
            with self.lock:
                conn.send(Packet("GHOSTED"))
                if conn.session is not None and self.sessions.get(conn.session.user.id) is conn.session:
                    self.end_session(conn.session)
                conn.session = None
                conn.close_after_sending()
            return
        with self.lock:
            if packet.command.startswith("CONNECT "):
                self._on_proxy_connect(conn, packet)
                return
            if conn.state != "online" and packet.command not in self.PRE_SIGN_IN:
                self.note("ignoring %s before sign-in" % packet.command)
                return
            code = self.faults.answer_codes.get(packet.command)
            if code is not None:
                conn.send(response(packet.get("Mesg-Id", "0"), code))
                return
            if packet.command in self.faults.hold_commands:
                self.held.append((conn, packet))
                return
            self._handle(conn, packet)

    def _handle(self, conn, packet):
        """Handles one received packet of a signed-in connection; the caller holds the lock."""
        handler = HANDLERS.get(packet.command)
        if handler is None:
            self.note("ignoring unknown command %r" % packet.command)
            return
        try:
            handler(self, conn, packet)
        except (DataMapError, ValueError, KeyError) as error:
            self.note("bad %s: %s" % (packet.command, error))
        except Exception:
            # A fault of the server itself: say so loudly and keep serving.
            traceback.print_exc()
            self.note("error handling %s: %s" % (packet.command, traceback.format_exc(limit=1)))

    def on_closed(self, conn):
        with self.lock:
            self.connections.pop(conn.id, None)
            session = conn.session
            if session is not None and session.conn is conn:
                session.conn = None
                if session.signed_in:
                    session.dropped_at = time.time()
                    self.note("%s dropped; resumable for %ss" % (session.user.name, self.resume_window))
                elif self.sessions.get(session.user.id) is session:
                    del self.sessions[session.user.id]
            self._changed.notify_all()

    def end_session(self, session):
        """Forgets a session for good: the user goes offline to everyone watching."""
        user = session.user
        if self.sessions.get(user.id) is session:
            del self.sessions[user.id]
        self.requeue_unacked(session)
        self.abandon_streams(session)
        if session.conn is not None:
            session.conn.close_after_sending()
            session.conn = None
        user.last_online = format_time(now_pair())
        if session.signed_in and not user.bot:
            user.presence = 0
            self.publish_contact(user, {"Online-Status": "0"})
        self._changed.notify_all()

    # Helpers for other modules -----------------------------------------------------------------

    def session_of(self, user_id):
        session = self.sessions.get(user_id)
        return session if session is not None and session.live() and session.signed_in else None

    def send_to(self, user_id, packet):
        """Sends to the user's live connection; returns False when the user is not online."""
        session = self.session_of(user_id)
        if session is None:
            return False
        session.conn.send(packet)
        return True

    def account(self, ref):
        """An account by id or user name."""
        if ref is None:
            return None
        if isinstance(ref, int) or (isinstance(ref, str) and ref.isdigit()):
            return self.store.accounts.get(int(ref))
        return self.store.account_by_name(ref)

    # Proxy tunnel ------------------------------------------------------------------------------

    def _on_proxy_connect(self, conn, packet):
        # The server stands in for the proxy too: the tunnel ends here. With "proxy_auth" in the
        # data file ("user:password") the basic authorisation must match.
        status = self.faults.proxy_status
        wanted = self.store.proxy_auth
        if status == 200 and wanted:
            given = packet.get("Proxy-Authorization", "")
            if given != "Basic " + base64.b64encode(wanted.encode("utf-8")).decode():
                status = 407
        words = {200: "Connection established", 403: "Forbidden", 407: "Proxy Authentication Required"}
        conn.send_raw(b"HTTP/1.0 %d %s\r\n\r\n" % (status, words.get(status, "Refused").encode()))
        if status != 200:
            conn.close_after_sending()

    # Sign-in -----------------------------------------------------------------------------------

    def on_logon(self, conn, packet):
        if conn.state != "logon":
            self.note("ignoring a second LOGON on connection %d" % conn.id)
            return
        conn.logon = packet
        user = self.store.account_by_name(packet.get("Name"))
        if user is None:
            self.logon_failed(conn, "Login incorrect", 0)
            return
        if user.disabled:
            self.logon_failed(conn, user.disabled, 0)
            return
        sub_id = packet.get_int("Sub-Id")
        old = self.sessions.get(user.id)
        if sub_id and old is not None and old.signed_in and sub_id == user.id and old.resume_key:
            if self.faults.refuse_resume == "fail":
                self.logon_failed(conn, "Unable to resume session", 0)
                return
            if self.faults.refuse_resume != "fresh":
                text = secrets.token_hex(12)
                conn.resume = (old, text)
                conn.state = "auth"
                # Not counted: the peer leaves the resume challenge out of its count.
                conn.send(Packet("AUTH", body=text.encode()), counted=False)
                return
        session = Session(user)
        conn.session = session
        conn.state = "auth"
        if self.faults.plain_auth:
            conn.plain = True
            conn.send(Packet("AUTH", [("Encryption-Type", "0"), ("Word-Size", "32")]))
            return
        challenge, nonce = os.urandom(16), os.urandom(8)
        conn.challenge = (challenge, nonce)
        conn.send(Packet("AUTH", [("Encryption-Type", "1"), ("Word-Size", "32")], challenge + nonce))

    def logon_failed(self, conn, reason, retry):
        conn.send(Packet("LOGON FAILED", [("reason", reason), ("retry", str(retry))]), counted=False)
        conn.close_after_sending()
        if conn.session is not None and not conn.session.signed_in:
            conn.session = None

    def on_auth(self, conn, packet):
        if conn.state != "auth":
            return
        if conn.resume is not None:
            self._finish_resume(conn, packet)
            return
        session = conn.session
        user = session.user
        if self.faults.refuse_auth:
            self.logon_failed(conn, self.faults.refuse_auth, self.faults.auth_retry)
            return
        if conn.plain or packet.get("Encryption-Type") != "1":
            if not conn.plain or not user.check_password(packet.body):
                self.logon_failed(conn, "Login incorrect", 0)
                return
            session.key2 = None
        else:
            challenge, nonce = conn.challenge
            digest = user.digest()
            key1 = md5(digest + nonce)
            plain = Salsa20(key1, nonce).crypt(packet.body[:32])
            if len(packet.body) != 32 or plain[:16] != challenge:
                self.logon_failed(conn, "Login incorrect", 0)
                return
            session.key2 = md5(digest + plain[16:32])
        presence = packet.get_int("Online-Status", 1) or 1
        self._sign_in(conn, session, presence)

    def _sign_in(self, conn, session, presence):
        user = session.user
        old = self.sessions.get(user.id)
        if old is not None and old is not session:
            if old.live():
                old.conn.send(Packet("GHOSTED"), counted=False)
                old.conn.close_after_sending()
                old.conn.session = None
            old.conn = None
            del self.sessions[user.id]
            self.requeue_unacked(old)
            self.abandon_streams(old)
        self.sessions[user.id] = session
        session.conn = conn
        session.signed_in = True
        session.presence = presence
        session.resume_key = secrets.token_hex(16)
        conn.state = "online"
        user.presence = presence
        conn.send(self.sign_in_profile(session))
        conn.send(Packet("P"))
        self.after_sign_in(conn)
        self.publish_contact(user, {"Online-Status": str(self.visible_presence(user))})
        self._changed.notify_all()

    def after_sign_in(self, conn):
        conn.settled = True
        if self.faults.throttle:
            conn.send(Packet("THROTTLE", [("Command", "MESG"), ("Reason", "1"),
                                          ("Duration", str(self.faults.throttle))]))
        for kind in self.faults.malformed:
            conn.send_malformed(kind)
        if self.faults.no_read:
            conn.reading = False

    def _finish_resume(self, conn, packet):
        session, text = conn.resume
        conn.resume = None
        expected = md5(session.resume_key.encode() + text.encode())
        if packet.body[:16] != expected or self.sessions.get(session.user.id) is not session:
            self.sessions.pop(session.user.id, None)
            self.logon_failed(conn, "Unable to resume session", 1)
            return
        if session.live():
            old = session.conn
            old.session = None
            old.abort()
        received = packet.get_int("PS")
        self.acknowledge(session, received)
        conn.session = session
        session.conn = conn
        session.dropped_at = None
        conn.state = "online"
        missed = [(n, p) for n, p in session.replay if n > received and p is not None]
        self.note("%s resumed; replaying %d packets after %d" % (session.user.name, len(missed), received))
        for _, missed_packet in missed:
            conn.send(missed_packet, counted=False)
        final = Packet("SUB PROFILE")
        if self.faults.nonempty_resume:
            final.body = DataMap({"user_data": session.user.user_data}).encode()
        conn.send(final)
        conn.send(Packet("P"))
        conn.settled = True
        # Messages kept while the connection was down follow at once: no stored-message request
        # comes after a resume.
        self._changed.notify_all()
        user = session.user
        if self.faults.silent:
            return
        waiting = sorted((m for m in self.store.stored if m.to == user.id), key=lambda m: m.time)
        self.store.stored = [m for m in self.store.stored if m.to != user.id]
        for message in waiting:
            self.send_message(session, message, user.id)

    def prepare_profile(self, name):
        """Makes the account's sign-in profile map now and sends it, as it stands, on every sign-in of
        that account, so a benchmark measures the client and not this server making the map."""
        user = self.store.account_by_name(name)
        if user is None:
            raise ValueError("no account %r to prepare a profile for" % name)
        self.prepared_profiles[user.id] = self.profile_map(user).encode()

    def sign_in_profile(self, session):
        user = session.user
        body = self.prepared_profiles.get(user.id)
        if body is None:
            body = self.profile_map(user).encode()
        packet = Packet("SUB PROFILE", [("Timestamp", format_time(now_pair()))])
        if any(m.to == user.id for m in self.store.stored):
            packet.set("Last-Online", user.last_online or format_time((int(time.time()) - 3600, 0)))
        if session.key2 is not None:
            iv = os.urandom(8)
            sealed = Salsa20(session.key2, iv).crypt(session.resume_key.encode())
            packet.set("IV", "8")
            packet.set("RK", str(len(sealed)))
            packet.body = iv + body + sealed
        else:
            packet.set("RK", session.resume_key)
            packet.body = body
        return packet

    def profile_map(self, user):
        profile = DataMap()
        profile["Sub-Id"] = str(user.id)
        profile["Privileges"] = str(user.privileges)
        profile["Icon-Id"] = str(user.icon_id)
        profile["Nickname"] = user.nickname
        profile["Status"] = user.status
        profile["notify"] = "1" if user.notify else "0"
        if self.store.network_types:
            profile["supported_services"] = DataMap({str(k): v for k, v in self.store.network_types.items()})
        contacts = DataMap()
        contacts[str(user.id)] = self.contact_entry(user, user, full=True)
        for cid in self.known_ids(user):
            other = self.store.accounts.get(cid)
            if other is not None:
                contacts[str(cid)] = self.contact_entry(user, other, full=True)
        profile["contacts"] = contacts
        groups = DataMap()
        for group in self.store.groups_of(user.id):
            groups[str(group.id)] = self.group_entry(group)
        if len(groups):
            profile["group_sub"] = groups
        bridge_map = bridges.profile_entries(self, user)
        if len(bridge_map):
            profile["BRIDGE"] = bridge_map
        if user.blocked:
            profile["blocked"] = DataMap({str(k): "1" if v else "0" for k, v in user.blocked.items()})
        if user.requests:
            profile["CONTACT_ADD"] = self.contact_requests(user)
        profile["user_data"] = user.user_data
        profile["user_acl"] = user.user_acl
        return profile

    def contact_requests(self, user):
        out = DataMap()
        for requester_id, message in user.requests.items():
            requester = self.store.accounts.get(requester_id)
            entry = DataMap({"Name": requester.name if requester else str(requester_id)})
            if message:
                entry["MESG"] = message
            out[str(requester_id)] = entry
        return out

    def known_ids(self, user):
        """Contacts on the user's list, then members of the user's groups."""
        ids = list(user.contacts)
        seen = set(ids)
        for group in self.store.groups_of(user.id):
            for member in group.members:
                if member not in seen and member != user.id:
                    seen.add(member)
                    ids.append(member)
        return ids

    def visible_presence(self, user):
        if not user.bot and self.session_of(user.id) is None and self.sessions.get(user.id) is None:
            return 0
        return 0 if user.presence == 3 else user.presence

    def contact_entry(self, viewer, other, full):
        """The viewer's entry for `other`; `full` for the sign-in profile, where a left-out
        "state" reads as 0. A later entry leaves the client's value as it was without one, so an
        accepted contact's 0 is always said there."""
        entry = DataMap()
        entry["Username"] = other.name
        entry["Nickname"] = other.nickname
        if other.status:
            entry["Status"] = other.status
        entry["Online-Status"] = str(self.visible_presence(other) if other.id != viewer.id else viewer.presence)
        entry["Device-Type"] = str(other.device_type)
        if other.privileges:
            entry["Privileges"] = str(other.privileges)
        if other.avatar is not None and other.icon_id:
            entry["Icon-Id"] = str(other.icon_id)
        if other.id in viewer.contacts:
            entry["contact"] = "1"
            if viewer.contacts[other.id] or not full:
                entry["state"] = str(viewer.contacts[other.id])
        visible = self.store.visible_user_data(other, viewer.id) if other.id != viewer.id else None
        if visible is not None and len(visible):
            entry["user_data"] = visible
        return entry

    def group_entry(self, group):
        entry = DataMap()
        for member, value in group.members.items():
            entry[str(member)] = DataMap({"capabilities": str(value)})
        entry["name"] = group.name
        entry["desc"] = group.desc
        entry["icon-id"] = str(group.icon_id if group.avatar is not None else 0)
        return entry

    def push_profile(self, user_id, profile):
        if isinstance(profile, dict):
            profile = DataMap(profile)
        return self.send_to(user_id, Packet("SUB PROFILE", body=profile.encode()))

    def online_watchers(self, user_id):
        """The watchers of the user who are online: a roster of thousands mostly is not."""
        return [uid for uid in list(self.sessions)
                if uid != user_id and self.session_of(uid) is not None and self.store.watches(uid, user_id)]

    def publish_contact(self, user, fields, also_self=False):
        """Tells everyone watching the user (and the user, when asked) about changed fields."""
        targets = self.online_watchers(user.id)
        if also_self and self.session_of(user.id) is not None:
            targets.append(user.id)
        for watcher in targets:
            self.push_profile(watcher, {"contacts": {str(user.id): DataMap(fields)}})

    def publish_sections(self, user, sections):
        """Pushes changed profile sections to the user's watchers, each filtered by its rights."""
        for watcher in self.online_watchers(user.id):
            entry = DataMap()
            for section in sections:
                value = user.user_data.get(section, b"")
                entry["user_data." + section] = value if self.store.may_see(user, watcher, section) else b""
            if len(entry):
                self.push_profile(watcher, {"contacts": {str(user.id): entry}})

    # Keep-alive and sign-off -------------------------------------------------------------------

    def on_ping(self, conn, packet):
        if conn.session is not None and packet.has("PS"):
            self.acknowledge(conn.session, packet.get_int("PS"))
        if not self.faults.no_ping_answer:
            conn.send(Packet("P"))

    def on_bye(self, conn, packet):
        session = conn.session
        if session is not None and packet.has("PS"):
            self.acknowledge(session, packet.get_int("PS"))
        if session is not None and session.signed_in:
            self.end_session(session)
        conn.close_after_sending()

    def on_contact_detail(self, conn, packet):
        user = conn.session.user
        changed = {}
        if packet.has("Online-Status"):
            user.presence = packet.get_int("Online-Status")
            conn.session.presence = user.presence
            changed["Online-Status"] = str(self.visible_presence(user))
        unset = packet.get_int("Unset")
        if packet.has("Nickname") or unset & 1:
            user.nickname = "" if unset & 1 else packet.get("Nickname")
            changed["Nickname"] = user.nickname or user.name
        if packet.has("Status") or unset & 2:
            user.status = "" if unset & 2 else packet.get("Status")
            changed["Status"] = user.status
        if changed:
            self.publish_contact(user, changed)

    # Messages ----------------------------------------------------------------------------------

    def message_packets(self, message, recipient_id, hist=False, piece_size=PIECE_SIZE, command="MESG"):
        pieces = [message.body[i:i + piece_size] for i in range(0, len(message.body), piece_size)] or [b""]
        packets = []
        for index, piece in enumerate(pieces):
            if index == 0:
                packet = self.first_piece(message, total=len(message.body) if len(pieces) > 1 else None,
                                          hist=hist, command=command)
            else:
                packet = self.later_piece(message, command)
            if index == len(pieces) - 1:
                packet.set("Last", "1")
            packet.body = piece
            packets.append(packet)
        return packets

    def first_piece(self, message, total=None, hist=False, command="MESG"):
        """A message's first piece without its body. The message keeps its id on every delivery:
        a copy sent again after a lost connection is recognised by the client."""
        sender = self.store.accounts.get(message.sender)
        packet = Packet(command)
        packet.set("Mesg-Id", str(message.id))
        packet.set("Source-Id", str(message.sender))
        packet.set("Content-Type", message.content_type)
        packet.set("Timestamp", format_time(message.time))
        if sender is not None and sender.nickname:
            packet.set("name", sender.nickname)
        if message.group is not None:
            packet.set("Target-Id", str(message.group))
        if message.caption:
            packet.set("Caption", message.caption)
        if message.advert_url:
            packet.set("Advert-URL", message.advert_url)
        if total is not None:
            packet.set("Total-Length", str(total))
        if hist:
            packet.set("Hist", "1")
        return packet

    def later_piece(self, message, command="MESG"):
        packet = Packet(command)
        packet.set("Mesg-Id", str(self.store.new_message_id()))
        packet.set("Correlation-Id", str(message.id))
        packet.set("Source-Id", str(message.sender))
        return packet

    def deliver(self, message, recipient_id, piece_size=PIECE_SIZE):
        """Sends a message to a user now, or keeps it until the user signs in."""
        recipient = self.store.accounts.get(recipient_id)
        if recipient is None:
            return False
        session = self.session_of(recipient_id)
        if session is not None and not self.faults.silent:
            self.send_message(session, message, recipient_id, piece_size)
            return True
        if recipient.bot:
            return False
        stored = Message(message.to_json())
        stored.to = recipient_id
        self.store.stored.append(stored)
        return False

    def send_message(self, session, message, recipient_id, piece_size=PIECE_SIZE):
        """Sends a message on the session's connection and keeps it until the client's packet
        count says it arrived; a session that ends first gives it back to the stored messages."""
        for packet in self.message_packets(message, recipient_id, piece_size=piece_size):
            session.conn.send(packet)
        copy = Message(message.to_json())
        copy.to = recipient_id
        session.unacked.append((session.sent, copy))

    def acknowledge(self, session, received):
        """The client has the first `received` packets of the session."""
        session.unacked = [(n, m) for n, m in session.unacked if n > received]

    def requeue_unacked(self, session):
        waiting = {(m.to, m.id) for m in self.store.stored}
        for _, message in session.unacked:
            if (message.to, message.id) not in waiting:
                self.store.stored.append(message)
                waiting.add((message.to, message.id))
        if session.unacked:
            self.note("%s: %d unacknowledged messages kept for the next sign-in"
                      % (session.user.name, len(session.unacked)))
        session.unacked = []

    def recipients(self, message):
        if message.group is not None:
            group = self.store.groups.get(message.group)
            return [m for m in (group.active_members() if group else []) if m != message.sender]
        return [message.to]

    def route(self, message, piece_size=PIECE_SIZE, stream=None):
        """Delivers a complete message to its private peer or to the group, and keeps it in the
        history. Recipients it streamed to get its last piece; the others get it whole."""
        self.store.history.append(message)
        for recipient in self.recipients(message):
            if stream is None or not self.finish_stream(stream, recipient):
                self.deliver(message, recipient, piece_size)
        peer = self.store.accounts.get(message.to) if message.group is None else None
        if peer is not None and peer.id != message.sender and peer.bot == "echo":
            answer = Message({"id": self.store.new_message_id(), "from": peer.id, "to": message.sender,
                              "content_type": message.content_type, "body": "",
                              "time": format_time(now_pair())})
            answer.body = message.body
            answer.caption = message.caption
            self.route(answer, piece_size)

    # A message of several pieces goes on to the recipients online at its first piece as its
    # pieces come in, so a voice clip plays while it is recorded. The stream follows a
    # recipient's session through a resume (pieces sent while it is down are replayed); one that
    # ends gets the message whole once it is complete.

    def start_stream(self, message, first):
        stream = {"message": message, "sessions": {}, "last": None}
        if self.faults.silent:
            return stream
        for recipient in self.recipients(message):
            session = self.session_of(recipient)
            if session is None:
                continue
            packet = self.first_piece(message, total=first.get("Total-Length") or None)
            packet.body = first.body
            session.conn.send(packet)
            stream["sessions"][recipient] = session
        return stream

    def stream_piece(self, stream, piece):
        for recipient, session in list(stream["sessions"].items()):
            if self.sessions.get(recipient) is not session or not session.signed_in:
                del stream["sessions"][recipient]  # that session ended: the rest comes whole
                continue
            self._send_later_piece(session, stream["message"], piece)

    def finish_stream(self, stream, recipient):
        """Sends the last piece to a recipient still on the session it streamed to; False when
        it did not stream to that recipient."""
        session = stream["sessions"].get(recipient)
        if session is None or self.sessions.get(recipient) is not session or not session.signed_in:
            return False
        self._send_later_piece(session, stream["message"], stream["last"], last=True)
        copy = Message(stream["message"].to_json())
        copy.to = recipient
        session.unacked.append((session.sent, copy))
        return True

    def _send_later_piece(self, session, message, body, last=False):
        packet = self.later_piece(message)
        if last:
            packet.set("Last", "1")
        packet.body = body
        if session.live():
            session.conn.send(packet)
        else:
            session.record(packet)  # replayed when the session resumes

    def abandon_streams(self, session):
        """The sender's session is gone with messages unfinished: their recipients hear that it
        went offline, which ends what they were receiving from it."""
        notices = []
        for incoming in session.incoming.values():
            if incoming.get("stream") is not None:
                notices.extend(incoming["stream"]["sessions"])
        session.incoming = {}
        # One notice ends one unfinished message of the sender at each recipient.
        for recipient in notices:
            self.push_profile(recipient, {"contacts": {str(session.user.id): DataMap({"Online-Status": "0"})}})

    def message_target_code(self, user, packet):
        """0 when the first piece names a reachable target, else the refusal code."""
        if packet.command == "BRIDGE MESG":
            bridge = self.store.bridges.get(packet.get_int("Bridge-Id"))
            return 0 if bridge is not None and bridge.owner == user.id else 2
        if packet.get_int("Mesg-Target") == 1:
            group = self.store.groups.get(packet.get_int("Target-Id"))
            if group is None or user.id not in group.active_members():
                return 2
            if group.members[user.id] & 8:
                return 13
            return 0
        target = self.store.accounts.get(packet.get_int("Target-Id")) if packet.get("Target-Id") \
            else self.store.account_by_name(packet.get("Name"))
        if target is None:
            return 2
        if target.id != user.id and (target.blocked.get(user.id, 0) & 1 or not target.private_allowed):
            return 13
        return 0

    def on_mesg(self, conn, packet):
        session = conn.session
        user = session.user
        piece_id = packet.get("Mesg-Id", "0")
        if piece_id in session.answered:
            self._answer_piece(conn, piece_id, session.answered[piece_id])
            return
        correlation = packet.get("Correlation-Id")
        if correlation:
            incoming = session.incoming.get(correlation)
            if incoming is None:
                code = 2
            else:
                incoming["body"] += packet.body
                code = incoming["code"]
        else:
            code = self.message_target_code(user, packet)
            incoming = {"first": packet, "body": bytearray(packet.body), "code": code}
            session.incoming[piece_id] = incoming
            correlation = piece_id
        if code == 0:
            code = self.faults.piece_code
        session.answered[piece_id] = code
        self._answer_piece(conn, piece_id, code)
        if incoming is None:
            return
        if packet.has("Last"):
            del session.incoming[correlation]
            if incoming["code"] == 0:
                incoming["last"] = packet.body
                self._complete_message(user, incoming, packet.command)
        elif incoming["code"] == 0 and packet.command == "MESG":
            if "stream" not in incoming:
                incoming["stream"] = self.start_stream(self._message_of(user, incoming["first"]), packet)
            else:
                self.stream_piece(incoming["stream"], packet.body)

    def _answer_piece(self, conn, piece_id, code):
        if not self.faults.no_piece_response:
            conn.send(response(piece_id, code, timestamp=True))

    def _complete_message(self, user, incoming, command):
        first = incoming["first"]
        if command == "BRIDGE MESG":
            bridges.route_message(self, user, first, bytes(incoming["body"]))
            return
        stream = incoming.get("stream")
        if stream is not None:
            stream["last"] = incoming["last"]
            message = stream["message"]
        else:
            message = self._message_of(user, first)
        message.body = bytes(incoming["body"])
        self.route(message, stream=stream)

    def _message_of(self, user, first):
        """The message a client's first piece starts, under an id of the server's."""
        message = Message({"id": self.store.new_message_id(), "from": user.id,
                           "content_type": first.get("Content-Type", "text/plain"), "body": "",
                           "caption": first.get("Caption", ""), "time": format_time(now_pair())})
        if first.get_int("Mesg-Target") == 1:
            message.group = first.get_int("Target-Id")
        else:
            target = self.store.accounts.get(first.get_int("Target-Id")) if first.get("Target-Id") \
                else self.store.account_by_name(first.get("Name"))
            message.to = target.id
        return message

    def on_mesg_stored(self, conn, packet):
        user = conn.session.user
        mesg_id = packet.get("Mesg-Id", "0")
        conn.send(response(mesg_id, 0))
        waiting = sorted((m for m in self.store.stored if m.to == user.id), key=lambda m: m.time)
        self.store.stored = [m for m in self.store.stored if m.to != user.id]
        for message in waiting:
            self.send_message(conn.session, message, user.id)
        if not self.faults.hold_stored:
            conn.send(response(mesg_id, 8))
            conn.session.stored_delivered = True

    def on_mesg_hist(self, conn, packet):
        user = conn.session.user
        mesg_id = packet.get("Mesg-Id", "0")
        count = abs(packet.get_int("Count")) or 20
        source = packet.get_int("Source-Id")
        if packet.has("From-Group"):
            before = parse_time(packet.get("From-Group"))
            match = [m for m in self.store.history if m.group == source]
        else:
            before = parse_time(packet.get("From-Private"))
            match = [m for m in self.store.history if m.group is None and m.bridge is None
                     and {m.sender, m.to} == {user.id, source}]
        older = sorted((m for m in match if m.time < before), key=lambda m: m.time, reverse=True)
        conn.send(response(mesg_id, 0))
        for message in older[:count]:
            for piece in self.message_packets(message, user.id, hist=True, piece_size=1 << 30):
                conn.send(piece)
        if not self.faults.hold_history:
            conn.send(response(mesg_id, 8 if len(older) <= count else 1))

    # Profiles ----------------------------------------------------------------------------------

    def on_sub_profile_query(self, conn, packet):
        viewer = conn.session.user
        query = DataMap.parse(packet.body)
        other = self.store.accounts.get(query.int("Sub-Id"))
        if other is None:
            return
        result = DataMap({"Sub-Id": str(other.id), "Nickname": other.nickname, "Status": other.status,
                          "Privileges": str(other.privileges)})
        result["user_data"] = self.store.visible_user_data(other, viewer.id)
        conn.send(Packet("SUB PROFILE QUERY RESULT", body=result.encode()))

    def on_sub_profile_update(self, conn, packet):
        user = conn.session.user
        update = DataMap.parse(packet.body)
        sections, rights_changed = set(), False
        for key, value in update.items():
            root, dot, path = key.partition(".")
            root = root.lower()
            if root in ("user_data", "userdata"):
                if dot:
                    user.user_data.set_path(path, value)
                    sections.add(path.partition(".")[0].lower())
                else:
                    user.user_data.merge(DataMap.parse(value))
                    sections.update(k.lower() for k in DataMap.parse(value).keys())
            elif root == "user_acl":
                if dot:
                    user.user_acl.set_path(path, value)
                else:
                    user.user_acl.merge(DataMap.parse(value))
                rights_changed = True
            else:
                self.note("ignoring profile key %r" % key)
        public = set(SECTIONS) if rights_changed else sections & set(SECTIONS)
        if public:
            self.publish_sections(user, sorted(public))

    def on_location(self, conn, packet):
        user = conn.session.user
        report = DataMap.parse(packet.body)
        user.locations.append({"command": packet.command, "report": report.to_json(), "time": time.time()})
        if packet.command == "PLS ADD LOC":
            return
        loc = web.locate(self.store, packet.command, report)
        if loc is None:
            return
        user.user_data["loc"] = loc
        self.push_profile(user.id, {"user_data.loc": loc})
        self.publish_sections(user, ["loc"])

    def on_icon(self, conn, packet):
        body = self.reassemble(conn.session, packet)
        if body is None:
            return
        if packet.has("Bridge-Id"):
            bridges.store_avatar(self, conn.session.user, packet.get_int("Bridge-Id"), body)
            return
        user = conn.session.user
        user.avatar = body
        user.icon_id += 1
        self.publish_contact(user, {"Icon-Id": str(user.icon_id)}, also_self=True)

    def reassemble(self, session, packet):
        """Collects the pieces of a split packet; returns the whole body at its last piece. A
        packet sent whole without "Last" (a "BRIDGE ON" without its list is not marked
        splittable) is no piece: a first piece is always a full SPLIT_SIZE long."""
        first = packet.get("Correlation-Id") or packet.get("Mesg-Id", "0")
        if not packet.has("Last") and not packet.has("Correlation-Id") and len(packet.body) < SPLIT_SIZE:
            return bytes(packet.body)
        body = session.splits.setdefault(first, bytearray())
        body += packet.body
        if not packet.has("Last"):
            return None
        del session.splits[first]
        return bytes(body)

    # Contacts ----------------------------------------------------------------------------------

    def on_ignore(self, conn, packet):
        user = conn.session.user
        target = packet.get_int("Target-Id")
        kinds = (1 if packet.get("Private") == "T" else 0) | (2 if packet.get("Group") == "T" else 0)
        current = user.blocked.get(target, 0)
        current = current & ~kinds if packet.get("Remove") == "T" else current | kinds
        if current:
            user.blocked[target] = current
        else:
            user.blocked.pop(target, None)
        conn.send(response(packet.get("Mesg-Id", "0"), 0))

    def on_contact_add(self, conn, packet):
        target = self.store.accounts.get(packet.get_int("Target-Id")) if packet.get("Target-Id") \
            else self.store.account_by_name(packet.get("Name"))
        self.ask_contact(conn.session.user, target, packet.body.decode("utf-8", "replace"),
                         answer=lambda code: conn.send(response(packet.get("Mesg-Id", "0"), code)))

    def ask_contact(self, user, target, message, answer=lambda code: None):
        """The user asks the target to become a contact, as "CONTACT ADD" does; returns the code.
        The caller holds the lock."""
        if target is None or target.id == user.id:
            answer(2)
            return 2
        if user.contacts.get(target.id) == 0:
            answer(12)
            return 12
        answer(0)
        if target.bot or user.id in target.contacts and target.contacts[user.id] == 0 \
                or target.id in user.requests:
            self.make_contacts(user, target)
            return 0
        user.contacts[target.id] = 1
        target.requests[user.id] = message
        self.push_profile(user.id, {"contacts": {str(target.id): self.contact_entry(user, target, False)}})
        self.push_profile(target.id, {"CONTACT_ADD": self.contact_requests_of(target, user.id)})
        return 0

    def release_held(self, command=None):
        """Handles the received packets that "hold_commands" kept back (those of one command when
        given), as if they arrived now; returns how many."""
        with self.lock:
            released = [(c, p) for c, p in self.held if command is None or p.command == command]
            self.held = [(c, p) for c, p in self.held if (c, p) not in released]
            for conn, packet in released:
                if conn.session is not None:
                    self._handle(conn, packet)
        return len(released)

    def contact_requests_of(self, user, requester_id):
        full = self.contact_requests(user)
        return DataMap({str(requester_id): full.get(str(requester_id))})

    def make_contacts(self, a, b):
        a.contacts[b.id] = 0
        b.contacts[a.id] = 0
        a.requests.pop(b.id, None)
        b.requests.pop(a.id, None)
        self.push_profile(a.id, {"contacts": {str(b.id): self.contact_entry(a, b, False)}})
        self.push_profile(b.id, {"contacts": {str(a.id): self.contact_entry(b, a, False)}})

    def on_contact_add_resp(self, conn, packet):
        user = conn.session.user
        requester = self.store.accounts.get(packet.get_int("Source-Id"))
        conn.send(response(packet.get("Mesg-Id", "0"), 0))
        user.requests.pop(packet.get_int("Source-Id"), None)
        if requester is None:
            return
        if packet.get_int("Accepted"):
            self.make_contacts(user, requester)
        elif requester.contacts.get(user.id) == 1:
            del requester.contacts[user.id]

    def on_contact_update(self, conn, packet):
        user = conn.session.user
        if packet.get_int("Remove"):
            user.contacts.pop(packet.get_int("Contact-Id"), None)
        conn.send(response(packet.get("Mesg-Id", "0"), 0))

    # Groups ------------------------------------------------------------------------------------

    def group_broadcast(self, group, packet, exclude=None):
        for member in list(group.members):
            if member != exclude:
                self.send_to(member, Packet(packet.command, packet.headers(), packet.body))

    def on_group_admin(self, conn, packet):
        user = conn.session.user
        group = self.store.groups.get(packet.get_int("Group-Id"))
        target = packet.get_int("Target-Id")
        action = packet.get_int("Action")
        if group is None or target not in group.members:
            return
        rank = group.members.get(user.id, 0)
        if rank not in (1, 2) or (rank == 2 and group.members[target] == 1):
            self.note("%s may not act on group %d" % (user.name, group.id))
            return
        group.members[target] = action
        self.group_broadcast(group, Packet("GROUP ADMIN", [("Group-ID", group.id), ("Target-ID", target),
                                                           ("Source-ID", user.id), ("Action", action)]))
        if action == 16:
            # A kicked member is out of the group: the others see it leave, and so does its own
            # client, as after a leave made elsewhere.
            self.member_leaves(group, self.store.accounts[target], tell_leaver=True)

    def on_group_subscribe(self, conn, packet):
        user = conn.session.user
        mesg_id = packet.get("Mesg-Id", "0")
        group = self.store.group_by_name(packet.get("Name"))
        if group is None:
            code = 2
        elif group.members.get(user.id, 0) & 4:
            code = 18
        elif user.id in group.members:
            code = 11
        elif group.password and packet.body.decode("utf-8", "replace") != group.password:
            code = 13
        elif group.limit and len(group.active_members()) >= group.limit:
            code = 17
        elif len(self.store.groups_of(user.id)) >= 20:
            code = 20
        else:
            code = 0
        conn.send(response(mesg_id, code))
        if code:
            return
        self.member_joins(group, user)

    def member_joins(self, group, user):
        """The user joins the group: it gets the group's profile, the other members the news."""
        group.members[user.id] = 0
        self.send_group(user, group)
        update = DataMap({"Group-Id": str(group.id), "Type": "0", "Contact-Id": str(user.id),
                          "contacts": {str(user.id): self.contact_entry(user, user, False)}})
        for member in group.active_members():
            if member != user.id:
                self.send_to(member, Packet("GROUP UPDATE", body=update.encode()))

    def member_leaves(self, group, user, tell_leaver=False):
        """The user leaves the group; the members who stay hear of it (and the leaver's other
        session when asked: a leave made elsewhere)."""
        del group.members[user.id]
        update = DataMap({"Group-Id": str(group.id), "Type": "1", "Contact-Id": str(user.id)})
        for member in group.active_members() + ([user.id] if tell_leaver else []):
            self.send_to(member, Packet("GROUP UPDATE", body=update.encode()))

    def member_renamed(self, group, user, nickname):
        """The member takes a new nickname; the group's other members see its changed profile."""
        user.nickname = nickname
        for member in group.active_members():
            viewer = self.store.accounts.get(member)
            if viewer is None or member == user.id:
                continue
            update = DataMap({"Group-Id": str(group.id),
                              "contacts": {str(user.id): self.contact_entry(viewer, user, False)}})
            self.send_to(member, Packet("GROUP UPDATE", body=update.encode()))

    def group_member(self, group_ref, user_ref, action, nickname=None):
        """Control: a member of a group joins, leaves or is renamed, as if it did so itself.
        Returns False when the change makes no sense (a joiner already in, a leaver not in)."""
        with self.lock:
            group = self.store.groups.get(int(group_ref)) if str(group_ref).isdigit() \
                else self.store.group_by_name(group_ref)
            user = self.account(user_ref)
            if group is None or user is None:
                raise ValueError("no such group or account")
            if action == "join":
                if user.id in group.members:
                    return False
                self.member_joins(group, user)
            elif action == "leave":
                if user.id not in group.members:
                    return False
                self.member_leaves(group, user, tell_leaver=True)
            elif action == "rename":
                if user.id not in group.members or not nickname:
                    return False
                self.member_renamed(group, user, nickname)
            else:
                raise ValueError("unknown member action %r" % action)
            return True

    def send_group(self, user, group):
        contacts = DataMap()
        for member in group.members:
            other = self.store.accounts.get(member)
            if other is not None and member != user.id and member not in user.contacts:
                contacts[str(member)] = self.contact_entry(user, other, False)
        profile = DataMap({"group_sub": {str(group.id): self.group_entry(group)}})
        if len(contacts):
            profile["contacts"] = contacts
        self.push_profile(user.id, profile)

    def on_group_unsub(self, conn, packet):
        user = conn.session.user
        group = self.store.groups.get(packet.get_int("Group-Id"))
        mesg_id = packet.get("Mesg-Id", "0")
        if group is None or user.id not in group.members:
            conn.send(response(mesg_id, 2))
            return
        conn.send(response(mesg_id, 0))
        self.member_leaves(group, user)

    def on_group_create(self, conn, packet):
        user = conn.session.user
        mesg_id = packet.get("Mesg-Id", "0")
        name = packet.get("Name", "")
        if not name or self.store.group_by_name(name) is not None:
            conn.send(response(mesg_id, 11))
            return
        group = Group({"id": self.store.new_id(), "name": name, "desc": packet.get("Desc", ""),
                       "members": {str(user.id): 1}})
        self.store.groups[group.id] = group
        conn.send(response(mesg_id, 0))
        self.send_group(user, group)

    # Map tiles and web requests ------------------------------------------------------------------

    def on_tile(self, conn, packet):
        mesg_id = packet.get("Mesg-Id", "0")
        x, y, z = packet.get_int("x"), packet.get_int("y"), packet.get_int("z")
        conn.send(response(mesg_id, 0))
        if self.faults.no_tile:
            return
        key = "%d-%d-%d" % (z, x, y)
        image = web.tile(self.store, z, x, y)
        copyright_text = self.store.tile_copyrights.get(key, self.store.tile_copyright) if image else "null"
        conn.send(Packet("TILE", [("id", key), ("copyright", copyright_text)], image or b""))

    def on_url(self, conn, packet):
        mesg_id = packet.get("Mesg-Id", "0")
        if self.faults.url_fail:
            conn.send(response(mesg_id, self.faults.url_fail), counted=conn.session is not None)
            return
        outcome = web.answer_url(self, conn, packet.body.decode("utf-8", "replace"))
        if outcome is None:
            return
        code, reply = outcome
        conn.send(Packet("URL", [("Mesg-Id", mesg_id), ("code", str(code))], reply),
                  counted=conn.session is not None)

    # Control -----------------------------------------------------------------------------------

    def create_account(self, name, password):
        """A new account of the service, as the web sign-up makes one; None when the name is taken."""
        from store import Account
        with self.lock:
            if self.store.account_by_name(name) is not None:
                return None
            account = Account({"id": self.store.new_id(), "name": name, "password": password,
                               "nickname": name.partition("@")[0]})
            self.store.accounts[account.id] = account
        self.note("created account %s (%d)" % (name, account.id))
        return account

    def inject_message(self, sender, to=None, group=None, text=None, body=None,
                       content_type="text/plain", caption="", piece_size=PIECE_SIZE, at=None,
                       advert_url=""):
        """A message from a contact (or any account) to a user or a group. Returns its id."""
        with self.lock:
            source = self.account(sender)
            if source is None:
                raise ValueError("no account %r" % (sender,))
            message = Message({"id": self.store.new_message_id(), "from": source.id,
                               "content_type": content_type, "body": "", "caption": caption,
                               "advert_url": advert_url,
                               "time": at if at is not None else format_time(now_pair())})
            message.body = body if body is not None else (text or "").encode("utf-8")
            if group is not None:
                message.group = int(group)
            else:
                target = self.account(to)
                if target is None:
                    raise ValueError("no account %r" % (to,))
                message.to = target.id
            self.route(message, piece_size)
            return message.id

    def inject_bridge_message(self, bridge_id, sender, text=None, body=None, chat=None,
                              content_type="text/plain"):
        """A message from a contact on the fake network (by user name) to the bridge's owner, or
        to one of its group chats. Returns whether the owner was online to get it."""
        with self.lock:
            bridge = self.store.bridges.get(int(bridge_id))
            contact = bridge.contact_by_name(sender) if bridge is not None else None
            if contact is None:
                raise ValueError("no contact %r on bridge %r" % (sender, bridge_id))
            packet = Packet("BRIDGE MESG", [("Mesg-Id", self.store.new_message_id()), ("Bridge-Id", bridge.id),
                                            ("Source-Id", contact["id"]), ("Source-Username", contact["username"]),
                                            ("Content-Type", content_type),
                                            ("Timestamp", format_time(now_pair())), ("Last", "1")],
                            body if body is not None else (text or "").encode("utf-8"))
            if chat is not None:
                packet.set("Target-Id", str(chat))
            return self.send_to(bridge.owner, packet)

    def push(self, user, command, headers=(), body=b""):
        with self.lock:
            account = self.account(user)
            if account is None:
                raise ValueError("no account %r" % (user,))
            packet = Packet(command, headers, body)
            if self.session_of(account.id) is None:
                return False
            self.session_of(account.id).conn.send(packet)
            return True

    def push_raw(self, user, data):
        with self.lock:
            session = self.session_of(self.account(user).id)
            if session is None:
                return False
            session.conn.send_raw(data)
            return True

    def push_malformed(self, user, kind):
        with self.lock:
            session = self.session_of(self.account(user).id)
            if session is None:
                return False
            session.conn.send_malformed(kind)
            return True

    def drop(self, user=None):
        """Cuts the user's connection (every connection when no user is given)."""
        with self.lock:
            if user is None:
                conns = list(self.connections.values())
            else:
                session = self.sessions.get(self.account(user).id)
                conns = [session.conn] if session is not None and session.conn is not None else []
        for conn in conns:
            conn.abort()
        return len(conns)

    def ghost(self, user):
        with self.lock:
            session = self.sessions.get(self.account(user).id)
            if session is None:
                return False
            if session.live():
                session.conn.send(Packet("GHOSTED"))
            self.end_session(session)
            return True

    def logon_failed_now(self, user, reason, retry=0):
        with self.lock:
            session = self.session_of(self.account(user).id)
            if session is None:
                return False
            conn = session.conn
            self.sessions.pop(session.user.id, None)
            session.conn = None
            conn.send(Packet("LOGON FAILED", [("reason", reason), ("retry", str(retry))]))
            conn.close_after_sending()
            return True

    def set_presence(self, user, presence):
        with self.lock:
            account = self.account(user)
            account.presence = int(presence)
            self.publish_contact(account, {"Online-Status": str(self.visible_presence(account))})

    def set_faults(self, **values):
        self.faults.update(**values)

    def message_digests(self, sender, to=None):
        """Counts of the messages the server took from a user, by the MD5 of their bodies, as
        "hex=count;..." (a form any test can read without a JSON parser)."""
        with self.lock:
            source = self.account(sender)
            target = self.account(to) if to is not None else None
            counts = {}
            for message in self.store.history:
                if message.sender != source.id or (target is not None and message.to != target.id):
                    continue
                digest = md5(message.body).hex()
                counts[digest] = counts.get(digest, 0) + 1
            return ";".join("%s=%d" % item for item in sorted(counts.items()))

    def message_bodies(self, sender, to=None):
        """The bodies of the messages the server took from a user, oldest first, in hex and
        separated by ";"."""
        with self.lock:
            source = self.account(sender)
            target = self.account(to) if to is not None else None
            return ";".join(m.body.hex() for m in self.store.history
                            if m.sender == source.id and (target is None or m.to == target.id))

    def piece_summary(self, user, since=0):
        """The "MESG" pieces a user sent, one "length[,first][,total=N][,last]" each."""
        out = []
        for entry in self.received(user=user, command="MESG", since=since):
            headers = entry["headers"]
            words = [str(len(entry["body"]))]
            if "correlation-id" not in headers:
                words.append("first")
            if "total-length" in headers:
                words.append("total=" + headers["total-length"])
            if "last" in headers:
                words.append("last")
            out.append(",".join(words))
        return ";".join(out)

    def online(self, user):
        with self.lock:
            return self.session_of(self.account(user).id) is not None

    def stored_delivered(self, user):
        """Whether the user's session has had the whole answer to its stored-messages request."""
        with self.lock:
            session = self.session_of(self.account(user).id)
            return session is not None and session.stored_delivered

    def stored_waiting(self, user):
        """How many stored messages wait for the user: those kept while it was away, and those a
        session that ended never counted as received, until a stored-messages request takes them."""
        with self.lock:
            user_id = self.account(user).id
            return sum(1 for m in self.store.stored if m.to == user_id)

    def received(self, user=None, command=None, since=0):
        with self.lock:
            return [e for e in self.received_log[since:] if self._matches(e, user, command)]

    def sent(self, user=None, command=None, since=0):
        with self.lock:
            return [e for e in self.sent_log[since:] if self._matches(e, user, command)]

    def _matches(self, entry, user, command):
        if command is not None and entry["command"] != command:
            return False
        if user is not None:
            account = self.account(user)
            if account is None or entry["user_id"] != account.id:
                return False
        return True

    def wait_for(self, command=None, user=None, since=0, timeout=10.0, log="received"):
        """Waits until a client sent (log="received") or the server wrote (log="sent") a matching
        packet at or after index since; returns its entry, or None after the timeout."""
        deadline = time.time() + timeout
        with self.lock:
            while True:
                entries = self.received_log if log == "received" else self.sent_log
                for entry in entries[since:]:
                    if self._matches(entry, user, command):
                        return entry
                remaining = deadline - time.time()
                if remaining <= 0:
                    return None
                self._changed.wait(remaining)

    def wait_until(self, predicate, timeout=10.0):
        deadline = time.time() + timeout
        with self.lock:
            while not predicate():
                remaining = deadline - time.time()
                if remaining <= 0:
                    return False
                self._changed.wait(remaining)
            return True

    def status(self):
        with self.lock:
            return {"ports": self.ports, "dead_ports": self.dead_ports,
                    "connections": [c.describe() for c in self.connections.values()],
                    "sessions": [{"user": s.user.name, "id": s.user.id, "online": s.live(),
                                  "sent": s.sent, "presence": s.presence}
                                 for s in self.sessions.values()],
                    "received": len(self.received_log), "sent": len(self.sent_log),
                    "faults": self.faults.snapshot()}


HANDLERS = {
    "LOGON": DevServer.on_logon,
    "AUTH": DevServer.on_auth,
    "P": DevServer.on_ping,
    "BYE": DevServer.on_bye,
    "CONTACT DETAIL": DevServer.on_contact_detail,
    "MESG": DevServer.on_mesg,
    "MESG STORED": DevServer.on_mesg_stored,
    "MESG HIST": DevServer.on_mesg_hist,
    "SUB PROFILE QUERY": DevServer.on_sub_profile_query,
    "SUB PROFILE UPDATE": DevServer.on_sub_profile_update,
    "PLS SUBMIT": DevServer.on_location,
    "PLS LOC": DevServer.on_location,
    "PLS ADD LOC": DevServer.on_location,
    "ICON": DevServer.on_icon,
    "TILE": DevServer.on_tile,
    "URL": DevServer.on_url,
    "IGNORE": DevServer.on_ignore,
    "CONTACT ADD": DevServer.on_contact_add,
    "CONTACT ADD RESP": DevServer.on_contact_add_resp,
    "CONTACT UPDATE": DevServer.on_contact_update,
    "GROUP ADMIN": DevServer.on_group_admin,
    "GROUP SUBSCRIBE": DevServer.on_group_subscribe,
    "GROUP UNSUB": DevServer.on_group_unsub,
    "GROUP CREATE": DevServer.on_group_create,
}
HANDLERS.update(bridges.HANDLERS)

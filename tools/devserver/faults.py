"""Faults the server injects on demand: set from the command line or the control interface."""

import random
import threading

# Malformed or awkward packets the server can send after sign-in, with whether the peer counts the
# bytes as one received packet.
MALFORMED = {
    "no-colon": (b"NOOP\nbroken header line\nx-after: 1\n\n", 1),
    "short-length": (b"NOOP\nContent-Length: 2\n\nabNOOP\n\n", 2),
    "negative-length": (b"NOOP\nContent-Length: -5\n\n", 1),
    "bad-length": (b"NOOP\nContent-Length: abc\n\n", 1),
    "huge-length": (b"NOOP\nContent-Length: 2147483647\n\n", 0),
    "empty-command": (b"\nx-empty: 1\n\n", 1),
    "crlf": (b"NOOP\r\nx-crlf: 1\r\n\r\n", 1),
    "cr-in-value": (b"NOOP\nx-cr: ab\rcd\n\n", 1),
    "repeated-header": (b"NOOP\nx-twice: 1\nX-Twice: 2\n\n", 1),
    "corrupt-zlib": (b"NOOP\nCompression: 1\nos: 100\nContent-Length: 5\n\nxxxxx", 1),
    "zlib-no-os": (b"NOOP\nCompression: 1\nContent-Length: 8\n\nx\x9c\x03\x00\x00\x00\x00\x01", 1),
    "unknown-command": (b"NOOP\n\n", 1),
    "lower-case-command": (b"p\n\n", 1),
    "oversized": (b"NOOP\nContent-Length: 1048576\n\n" + b"z" * 1048576, 1),
}


TRIGGER_LISTS = ("drop_on_recv", "drop_on_send", "cut_on_send", "ghost_on_recv")


class Trigger:
    """Fires once, at the n-th packet with the command (any command when it is "*")."""

    def __init__(self, spec):
        command, _, nth = str(spec).partition("#")
        self.command = command
        self.remaining = int(nth) if nth else 1

    def hit(self, command):
        if self.command not in ("*", command):
            return False
        self.remaining -= 1
        return self.remaining == 0

    def __repr__(self):
        return "%s#%d" % (self.command, self.remaining)


class Faults:
    """Current faults. Drop triggers are one-shot, so a reconnect after them goes through."""

    FIELDS = {
        "drop_on_recv": list,     # ["AUTH", "MESG#2"]: close instead of handling that received packet
        "drop_on_send": list,     # close instead of sending that packet
        "cut_on_send": list,      # send the first half of that packet, then close
        "ghost_on_recv": list,    # answer that received packet with "GHOSTED", then close
        "delay": float,           # seconds before every packet sent
        "delay_commands": dict,   # {"RESPONSE": 2.0}: seconds before packets with that command
        "split_writes": bool,     # write every byte on its own
        "refuse_auth": str,       # "LOGON FAILED" reason for every sign-in; "" means none
        "auth_retry": int,        # "retry" of that refusal
        "plain_auth": bool,       # challenge with "Encryption-Type: 0"
        "refuse_resume": str,     # "fresh": challenge anew; "fail": "Unable to resume session"
        "nonempty_resume": bool,  # finish a resume with a non-empty profile (the peer stays resuming)
        "throttle": int,          # "THROTTLE" with this duration after sign-in; 0 means none
        "compress": bool,         # send bodies of at least compress_min bytes deflated
        "compress_min": int,
        "no_ping_answer": bool,   # leave "P" unanswered
        "silent": bool,           # send nothing at all after sign-in
        "no_read": bool,          # stop reading from the client after sign-in
        "hold_stored": bool,      # never send the final answer to "MESG STORED"
        "hold_history": bool,     # never send the final answer to "MESG HIST"
        "piece_code": int,        # answer message pieces with this code instead of 4
        "no_piece_response": bool,
        "malformed": list,        # kinds of MALFORMED to send after sign-in
        "no_tile": bool,          # accept tiles and never send them
        "url_fail": int,          # answer "URL" requests with this nonzero code
        "answer_codes": dict,     # {"GROUP CREATE": 11}: answer that command with the code, nothing more
        "hold_commands": list,    # received commands kept unhandled until the control command "release"
        "proxy_status": int,      # status line answering a proxy "CONNECT"
        "drop_chance": float,     # chance that a signed-in connection is cut at any one packet
        "drop_seed": int,         # seed of those cuts, so that a run can be repeated
        "drop_limit": int,        # how many such cuts may still happen
    }

    def __init__(self):
        self.lock = threading.Lock()
        self.drop_on_recv = []
        self.drop_on_send = []
        self.cut_on_send = []
        self.ghost_on_recv = []
        self.delay = 0.0
        self.delay_commands = {}
        self.split_writes = False
        self.refuse_auth = ""
        self.auth_retry = 0
        self.plain_auth = False
        self.refuse_resume = ""
        self.nonempty_resume = False
        self.throttle = 0
        self.compress = False
        self.compress_min = 1
        self.no_ping_answer = False
        self.silent = False
        self.no_read = False
        self.hold_stored = False
        self.hold_history = False
        self.piece_code = 4
        self.no_piece_response = False
        self.malformed = []
        self.no_tile = False
        self.url_fail = 0
        self.answer_codes = {}
        self.hold_commands = []
        self.proxy_status = 200
        self.drop_chance = 0.0
        self.drop_seed = 0
        self.drop_limit = 0
        self.random_drops = 0
        self._random = random.Random(0)

    def update(self, **values):
        with self.lock:
            for name, value in values.items():
                if name not in self.FIELDS:
                    raise ValueError("unknown fault %r" % name)
                if value is None:
                    value = getattr(Faults(), name)
                if name in TRIGGER_LISTS:
                    value = [v if isinstance(v, Trigger) else Trigger(v) for v in value]
                elif name == "malformed":
                    for kind in value:
                        if kind not in MALFORMED:
                            raise ValueError("unknown malformed packet kind %r" % kind)
                    value = list(value)
                elif name == "delay_commands":
                    value = {k: float(v) for k, v in value.items()}
                elif name == "answer_codes":
                    value = {k: int(v) for k, v in value.items()}
                else:
                    value = self.FIELDS[name](value)
                setattr(self, name, value)
                if name == "drop_seed":
                    self._random = random.Random(value)

    def reset(self):
        fresh = Faults()
        with self.lock:
            for name in self.FIELDS:
                setattr(self, name, getattr(fresh, name))
            self._random = fresh._random
            self.random_drops = 0

    def snapshot(self):
        with self.lock:
            out = {}
            for name in self.FIELDS:
                value = getattr(self, name)
                out[name] = [repr(t) for t in value] if name in TRIGGER_LISTS else value
            out["random_drops"] = self.random_drops
            return out

    def random_drop(self):
        """True when the dice say: cut the connection at this packet."""
        with self.lock:
            if self.drop_limit <= 0 or self.drop_chance <= 0:
                return False
            if self._random.random() >= self.drop_chance:
                return False
            self.drop_limit -= 1
            self.random_drops += 1
            return True

    def fire(self, list_name, command):
        with self.lock:
            triggers = getattr(self, list_name)
            for trigger in triggers:
                if trigger.hit(command):
                    triggers.remove(trigger)
                    return True
            return False

    def delay_for(self, command):
        with self.lock:
            return self.delay + self.delay_commands.get(command, 0.0)

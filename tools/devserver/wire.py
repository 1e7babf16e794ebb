"""Packets, their framing on the byte stream, and data maps with their byte encoding."""

import zlib


def _lower(name):
    return name.lower() if isinstance(name, str) else name.decode("latin-1").lower()


def _text(value):
    if isinstance(value, bytes):
        return value.decode("latin-1")
    return str(value)


class Packet:
    """A command line, header lines and a body. Header names match in any case."""

    def __init__(self, command="", headers=None, body=b""):
        self.command = command
        self._headers = {}
        self.body = bytes(body) if not isinstance(body, str) else body.encode("utf-8")
        for name, value in (headers or {}).items() if isinstance(headers, dict) else (headers or []):
            self.set(name, value)

    def set(self, name, value):
        """Sets a header; None removes it. The first spelling given is kept for writing."""
        key = _lower(name)
        if value is None:
            self._headers.pop(key, None)
            return
        spelling = self._headers[key][0] if key in self._headers else _text(name)
        self._headers[key] = (spelling, _text(value))

    def get(self, name, default=None):
        entry = self._headers.get(_lower(name))
        return entry[1] if entry else default

    def has(self, name):
        return _lower(name) in self._headers

    def get_int(self, name, default=0):
        """Leading decimal digits with an optional sign, like the peer's atoi."""
        value = self.get(name)
        if value is None:
            return default
        return leading_int(value)

    def headers(self):
        return [(spelling, value) for spelling, value in self._headers.values()]

    def header_dict(self):
        return {key: value for key, (_, value) in self._headers.items()}

    def serialize(self, line_end=b"\n"):
        # Joined once: a profile's body of megabytes is copied a single time.
        parts = [self.command.encode("latin-1"), line_end]
        for spelling, value in self._headers.values():
            if spelling.lower() == "content-length":
                continue
            parts += [spelling.encode("latin-1"), b": ", value.encode("latin-1"), line_end]
        if self.body:
            parts += [b"Content-Length: ", str(len(self.body)).encode(), line_end]
        parts += [line_end, self.body]
        return b"".join(parts)

    def __repr__(self):
        return "Packet(%r, %r, %d bytes)" % (self.command, self.header_dict(), len(self.body))


def leading_int(text):
    text = text.strip() if isinstance(text, str) else _text(text).strip()
    sign, digits = 1, ""
    if text[:1] in "+-" and text[:1]:
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    for ch in text:
        if not ch.isdigit():
            break
        digits += ch
    return sign * int(digits) if digits else 0


class FramingError(Exception):
    pass


class PacketReader:
    """Turns a byte stream into packets: LF-ended lines (a CR before the LF is dropped), headers
    split at the first colon with one following space skipped, then exactly Content-Length bytes.
    Bytes may arrive in any split; several packets may arrive at once."""

    def __init__(self, max_body=64 * 1024 * 1024):
        self._buffer = bytearray()
        self._packet = None
        self._body_length = 0
        self.max_body = max_body

    def feed(self, data):
        """Adds bytes and returns the packets they complete. Raises FramingError for a body length
        that cannot be honoured (negative or beyond max_body)."""
        self._buffer += data
        done = []
        while True:
            if self._packet is None:
                line = self._take_line()
                if line is None:
                    break
                self._packet = Packet(line)
                self._body_length = -1
                continue
            if self._body_length < 0:
                line = self._take_line()
                if line is None:
                    break
                if line:
                    name, colon, value = line.partition(":")
                    if colon:
                        self._packet.set(name, value[1:] if value.startswith(" ") else value)
                    continue
                length = self._packet.get("Content-Length")
                self._body_length = leading_int(length) if length is not None else 0
                if self._body_length < 0 or self._body_length > self.max_body:
                    raise FramingError("unacceptable Content-Length %r" % length)
            if len(self._buffer) < self._body_length:
                break
            self._packet.body = bytes(self._buffer[:self._body_length])
            del self._buffer[:self._body_length]
            done.append(self._packet)
            self._packet = None
        return done

    def pending(self):
        return len(self._buffer)

    def _take_line(self):
        end = self._buffer.find(b"\n")
        if end < 0:
            return None
        line = bytes(self._buffer[:end])
        del self._buffer[:end + 1]
        if line.endswith(b"\r"):
            line = line[:-1]
        return line.decode("latin-1")


def compress_packet(packet):
    """The compressed form a server may send: zlib body, "Compression: 1" and the inflated size in "os"."""
    out = Packet(packet.command, packet.headers(), zlib.compress(packet.body))
    out.set("Compression", "1")
    out.set("os", str(len(packet.body)))
    return out


def decompress_packet(packet):
    if packet.get("Compression") != "1":
        return packet
    out = Packet(packet.command, packet.headers(), zlib.decompress(packet.body))
    out.set("Compression", None)
    out.set("os", None)
    return out


# ---------------------------------------------------------------------------------------------
# Data maps

MAX_CHUNK = 65535


def _key_bytes(key):
    return key.encode("utf-8") if isinstance(key, str) else bytes(key)


def _value_bytes(value):
    if isinstance(value, DataMap):
        return value.encode()
    if isinstance(value, dict):
        return DataMap(value).encode()
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, bool):
        return b"1" if value else b"0"
    return str(value).encode("utf-8")


def _fold(key):
    return bytes(b + 32 if 65 <= b <= 90 else b for b in key)


class DataMapError(ValueError):
    pass


class DataMap:
    """Ordered map of byte-string keys to byte-string values. Keys match and sort ignoring ASCII case
    (a prefix sorts first); the spelling of the first set is kept. Values given as dicts or DataMaps
    are stored in their encoded form, as nested maps travel."""

    def __init__(self, entries=None):
        self._entries = {}
        if isinstance(entries, DataMap):
            self._entries = dict(entries._entries)
        elif entries:
            for key, value in entries.items():
                self[key] = value

    def __setitem__(self, key, value):
        kb = _key_bytes(key)
        if not kb or b"\x00" in kb:
            raise DataMapError("data map keys are non-empty and hold no zero byte")
        folded = _fold(kb)
        spelling = self._entries[folded][0] if folded in self._entries else kb
        self._entries[folded] = (spelling, _value_bytes(value))

    def __getitem__(self, key):
        return self._entries[_fold(_key_bytes(key))][1]

    def __contains__(self, key):
        return _fold(_key_bytes(key)) in self._entries

    def __delitem__(self, key):
        del self._entries[_fold(_key_bytes(key))]

    def __len__(self):
        return len(self._entries)

    def __eq__(self, other):
        return isinstance(other, DataMap) and self.encode() == other.encode()

    def get(self, key, default=None):
        entry = self._entries.get(_fold(_key_bytes(key)))
        return entry[1] if entry else default

    def text(self, key, default=""):
        value = self.get(key)
        return value.decode("utf-8", "replace") if value is not None else default

    def int(self, key, default=0):
        value = self.get(key)
        return leading_int(value.decode("latin-1")) if value is not None else default

    def nested(self, key):
        """The map encoded in a value; an empty map when absent."""
        value = self.get(key)
        return DataMap.parse(value, strict=False) if value else DataMap()

    def pop(self, key, default=None):
        entry = self._entries.pop(_fold(_key_bytes(key)), None)
        return entry[1] if entry else default

    def items(self):
        """(key text, value bytes) in wire order."""
        return [(self._entries[k][0].decode("utf-8", "replace"), self._entries[k][1])
                for k in sorted(self._entries)]

    def keys(self):
        return [k for k, _ in self.items()]

    def copy(self):
        return DataMap(self)

    def encode(self):
        out = bytearray()
        for folded in sorted(self._entries):
            key, value = self._entries[folded]
            offset = 0
            while True:
                chunk = value[offset:offset + MAX_CHUNK]
                out += key + b"\x00" + len(chunk).to_bytes(2, "big") + chunk
                offset += MAX_CHUNK
                if offset >= len(value):
                    break
        return bytes(out)

    @classmethod
    def parse(cls, data, strict=True):
        """Decodes an encoding. A key starting with a zero byte ends the map. A key equal byte for
        byte to the previous one continues its value. Malformed input raises DataMapError when
        strict; otherwise the entries before the fault are kept."""
        result = cls()
        data = bytes(data)
        pos, previous = 0, None
        while pos < len(data):
            if data[pos] == 0:
                break
            end = data.find(b"\x00", pos)
            if end < 0 or end + 3 > len(data):
                if strict:
                    raise DataMapError("data map key without terminator or length at %d" % pos)
                break
            key = data[pos:end]
            length = int.from_bytes(data[end + 1:end + 3], "big")
            start = end + 3
            if start + length > len(data):
                if strict:
                    raise DataMapError("data map value runs past the end at %d" % pos)
                break
            value = data[start:start + length]
            folded = _fold(key)
            if key == previous:
                spelling, old = result._entries[folded]
                result._entries[folded] = (spelling, old + value)
            else:
                spelling = result._entries[folded][0] if folded in result._entries else key
                result._entries[folded] = (spelling, value)
            previous = key
            pos = start + length
        return result

    # Dotted paths name entries of maps nested in values, level by level.
    def get_path(self, path):
        head, dot, rest = path.partition(".")
        if head not in self:
            return None
        if not dot:
            return self[head]
        return self.nested(head).get_path(rest)

    def set_path(self, path, value):
        """Stores value at the dotted path; an empty value removes the entry, and a nested map left
        empty is removed from its parent."""
        value = _value_bytes(value)
        head, dot, rest = path.partition(".")
        if not dot:
            if value:
                self[head] = value
            elif head in self:
                del self[head]
            return
        inner = self.nested(head)
        inner.set_path(rest, value)
        encoded = inner.encode()
        if encoded:
            self[head] = encoded
        elif head in self:
            del self[head]

    def merge(self, other):
        for key, value in other.items():
            self[key] = value

    def to_json(self):
        """A JSON-friendly form that converts back to the same bytes: nested maps as dicts, texts as
        strings, anything else as {"$b64": ...}."""
        return {key: value_to_json(value) for key, value in self.items()}

    @classmethod
    def from_json(cls, obj):
        result = cls()
        for key, value in obj.items():
            result[key] = value_from_json(value)
        return result

    def __repr__(self):
        return "DataMap(%r)" % self.to_json()


def value_to_json(value):
    import base64
    if value:
        try:
            inner = DataMap.parse(value)
            if len(inner) and inner.encode() == value and all(k.isprintable() for k in inner.keys()):
                return inner.to_json()
        except DataMapError:
            pass
    try:
        text = value.decode("utf-8")
        if text.isprintable() or all(ch in "\n\r\t" or ch.isprintable() for ch in text):
            return text
    except UnicodeDecodeError:
        pass
    return {"$b64": base64.b64encode(value).decode()}


def value_from_json(value):
    import base64
    if isinstance(value, dict):
        if set(value) == {"$b64"}:
            return base64.b64decode(value["$b64"])
        return DataMap.from_json(value).encode()
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return str(value).encode()
    return _value_bytes(value)

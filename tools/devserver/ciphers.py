"""MD5 and Salsa20/20, written out so the server does not share a library with the client it checks."""

import math
import struct

_MD5_SHIFTS = ([7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4)
_MD5_SINES = [int(abs(math.sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]
_MASK = 0xFFFFFFFF


def _rotl(x, n):
    return ((x << n) | (x >> (32 - n))) & _MASK


def md5(data):
    """The 16-byte MD5 digest of data."""
    data = bytes(data)
    bit_length = (8 * len(data)) & 0xFFFFFFFFFFFFFFFF
    data += b"\x80" + b"\x00" * ((55 - len(data)) % 64) + struct.pack("<Q", bit_length)
    a0, b0, c0, d0 = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    for offset in range(0, len(data), 64):
        words = struct.unpack("<16I", data[offset:offset + 64])
        a, b, c, d = a0, b0, c0, d0
        for i in range(64):
            if i < 16:
                f, g = (b & c) | (~b & d), i
            elif i < 32:
                f, g = (d & b) | (~d & c), (5 * i + 1) % 16
            elif i < 48:
                f, g = b ^ c ^ d, (3 * i + 5) % 16
            else:
                f, g = c ^ (b | (~d & _MASK)), (7 * i) % 16
            f = (f + a + _MD5_SINES[i] + words[g]) & _MASK
            a, d, c = d, c, b
            b = (b + _rotl(f, _MD5_SHIFTS[i])) & _MASK
        a0, b0 = (a0 + a) & _MASK, (b0 + b) & _MASK
        c0, d0 = (c0 + c) & _MASK, (d0 + d) & _MASK
    return struct.pack("<4I", a0, b0, c0, d0)


def md5_hex(data):
    return md5(data).hex()


def _quarter(x, a, b, c, d):
    x[b] ^= _rotl((x[a] + x[d]) & _MASK, 7)
    x[c] ^= _rotl((x[b] + x[a]) & _MASK, 9)
    x[d] ^= _rotl((x[c] + x[b]) & _MASK, 13)
    x[a] ^= _rotl((x[d] + x[c]) & _MASK, 18)


def _salsa20_block(state):
    x = list(state)
    for _ in range(10):
        _quarter(x, 0, 4, 8, 12)
        _quarter(x, 5, 9, 13, 1)
        _quarter(x, 10, 14, 2, 6)
        _quarter(x, 15, 3, 7, 11)
        _quarter(x, 0, 1, 2, 3)
        _quarter(x, 5, 6, 7, 4)
        _quarter(x, 10, 11, 8, 9)
        _quarter(x, 15, 12, 13, 14)
    return struct.pack("<16I", *((x[i] + state[i]) & _MASK for i in range(16)))


class Salsa20:
    """Salsa20/20 with a 128- or 256-bit key and a 64-bit IV.

    Every crypt() call starts on a fresh 64-byte block: the rest of the last block's key stream is
    dropped, as the peer does, so a message split over several calls only matches one call when each
    call but the last covers whole blocks."""

    def __init__(self, key, iv=b"\x00" * 8):
        key = bytes(key)
        if len(key) == 32:
            constant, k1, k2 = b"expand 32-byte k", key[:16], key[16:]
        elif len(key) == 16:
            constant, k1, k2 = b"expand 16-byte k", key, key
        else:
            raise ValueError("Salsa20 key must be 16 or 32 bytes")
        c = struct.unpack("<4I", constant)
        self._key_words = struct.unpack("<4I", k1) + struct.unpack("<4I", k2)
        self._constant = c
        self.set_iv(iv)

    def set_iv(self, iv):
        iv = bytes(iv)
        if len(iv) != 8:
            raise ValueError("Salsa20 IV must be 8 bytes")
        self._iv_words = struct.unpack("<2I", iv)
        self._counter = 0

    def _state(self):
        c, k, n = self._constant, self._key_words, self._iv_words
        return [c[0], k[0], k[1], k[2], k[3], c[1], n[0], n[1],
                self._counter & _MASK, (self._counter >> 32) & _MASK,
                c[2], k[4], k[5], k[6], k[7], c[3]]

    def crypt(self, data):
        data = bytes(data)
        out = bytearray(len(data))
        for offset in range(0, len(data), 64):
            block = _salsa20_block(self._state())
            self._counter = (self._counter + 1) & 0xFFFFFFFFFFFFFFFF
            chunk = data[offset:offset + 64]
            out[offset:offset + len(chunk)] = bytes(p ^ s for p, s in zip(chunk, block))
        return bytes(out)

    def keystream(self, length):
        return self.crypt(b"\x00" * length)

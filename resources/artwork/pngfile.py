"""Reading and writing the PNG files the artwork scripts need (standard library only).

Reads non-interlaced images of 8 bits per sample (grey, RGB, palette, grey with alpha, RGBA) and
palette images of 1, 2 or 4 bits; writes 8-bit RGB or RGBA.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunks(data):
    at = len(SIGNATURE)
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def _unfilter(raw, width, height, bpp, row_bytes):
    rows = []
    previous = bytearray(row_bytes)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + row_bytes])
        at += 1 + row_bytes
        for i in range(row_bytes):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return rows


def read(path):
    """Returns (width, height, rows) with each row a list of (r, g, b, a) tuples."""
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        raise ValueError("%s is not a PNG file" % path)
    idat = b""
    palette = []
    alphas = b""
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alphas = body
        elif kind == b"IDAT":
            idat += body
    if interlace:
        raise ValueError("%s: interlaced images are not read" % path)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if depth != 8 and colour != 3:
        raise ValueError("%s: %d-bit samples are not read" % (path, depth))
    bits = depth * channels
    row_bytes = (width * bits + 7) // 8
    rows = _unfilter(zlib.decompress(idat), width, height, max(1, bits // 8), row_bytes)
    pixels = []
    for line in rows:
        out = []
        for x in range(width):
            if colour == 3:
                per_byte = 8 // depth
                index = (line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                r, g, b = palette[index]
                out.append((r, g, b, alphas[index] if index < len(alphas) else 255))
            elif colour == 0:
                v = line[x]
                out.append((v, v, v, 255))
            elif colour == 4:
                v = line[2 * x]
                out.append((v, v, v, line[2 * x + 1]))
            elif colour == 2:
                out.append(tuple(line[3 * x:3 * x + 3]) + (255,))
            else:
                out.append(tuple(line[4 * x:4 * x + 4]))
        pixels.append(out)
    return width, height, pixels


def write(path, width, height, rows, alpha):
    """Writes rows of (r, g, b, a) tuples as 8-bit RGB, or RGBA when `alpha` is true."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw.extend(pixel[:4] if alpha else pixel[:3])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                  + chunk(b"IEND", b""))

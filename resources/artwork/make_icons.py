#!/usr/bin/env python3
"""Draws the program's contact, group and presence icons and writes each as an icon file.

Usage: make_icons.py OUTPUT_FOLDER

Also writes icons.res, the resource description that packs them under their upper-case names.

Every icon holds 8-bit images of 44, 32, 22 and 16 pixels; the presence overlays also hold 32-bit
images with alpha. All artwork is drawn here, from shapes.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas  # noqa: E402

SIZES = (44, 32, 22, 16)
OUTLINE = (40, 48, 60)


class Scaled:
    """Draws in a 32-unit square onto a canvas of any size."""

    def __init__(self, canvas):
        self.c = canvas
        self.k = canvas.width / 32.0

    def circle(self, x, y, r, colour, outline=None, width=1.6):
        k = self.k
        self.c.circle(x * k, y * k, r * k, colour, outline, max(1.0, width * k))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        k = self.k
        self.c.rect(x0 * k, y0 * k, x1 * k, y1 * k, colour, radius * k)

    def framed_rect(self, x0, y0, x1, y1, colour, radius=0.0, width=1.6):
        self.rect(x0, y0, x1, y1, OUTLINE, radius)
        self.rect(x0 + width, y0 + width, x1 - width, y1 - width, colour, max(0.0, radius - width))

    def ellipse(self, x, y, rx, ry, colour):
        k = self.k
        self.c.ellipse(x * k, y * k, rx * k, ry * k, colour)

    def line(self, xa, ya, xb, yb, width, colour):
        k = self.k
        self.c.line(xa * k, ya * k, xb * k, yb * k, max(1.0, width * k), colour)

    def polygon(self, points, colour):
        self.c.polygon([(x * self.k, y * self.k) for x, y in points], colour)


def person(s, x, y, scale, skin, shirt):
    """A head and shoulders centred on x, with the head's centre at y."""
    body_top = y + 7 * scale
    s.ellipse(x, body_top + 9 * scale, 11.5 * scale, 9.5 * scale, OUTLINE)
    s.ellipse(x, body_top + 9 * scale, 10 * scale, 8 * scale, shirt)
    s.circle(x, y, 6.5 * scale, skin, OUTLINE, 1.5 * scale)


def clip_bottom(canvas, limit):
    for y in range(int(limit), canvas.height):
        canvas.pixels[y] = [(0.0, 0.0, 0.0, 0.0)] * canvas.width


def contact_online(s):
    person(s, 16, 10, 1.0, (255, 214, 170), (60, 170, 70))
    clip_bottom(s.c, round(31 * s.k))


def contact_bot(s):
    s.line(16, 2, 16, 7, 1.8, OUTLINE)
    s.circle(16, 3, 2.2, (230, 70, 60))
    s.framed_rect(5, 7, 27, 26, (170, 180, 195), 4)
    s.circle(11.5, 15, 3.2, (255, 255, 255), OUTLINE, 1.2)
    s.circle(20.5, 15, 3.2, (255, 255, 255), OUTLINE, 1.2)
    s.circle(11.5, 15, 1.3, (40, 120, 220))
    s.circle(20.5, 15, 1.3, (40, 120, 220))
    s.rect(10, 20.5, 22, 23, OUTLINE, 1)
    s.rect(2, 13, 5, 20, OUTLINE, 1)
    s.rect(27, 13, 30, 20, OUTLINE, 1)


def contact_pc(s):
    s.framed_rect(2, 4, 30, 23, (70, 140, 220), 2)
    s.rect(5, 7, 27, 20, (120, 190, 250))
    s.polygon([(12, 23), (20, 23), (22, 28), (10, 28)], (150, 155, 165))
    s.rect(7, 27.5, 25, 30, OUTLINE, 1)


def contact_mobile(s):
    s.framed_rect(9, 2, 23, 30, (60, 65, 75), 3)
    s.rect(11.5, 6, 20.5, 16, (150, 210, 120))
    for row in range(3):
        for col in range(3):
            s.rect(11.5 + col * 3.3, 18.5 + row * 3.3, 13.8 + col * 3.3, 20.6 + row * 3.3, (200, 205, 215))


def contact_mac(s):
    s.framed_rect(5, 5, 27, 21, (200, 205, 215), 2)
    s.rect(7.5, 7.5, 24.5, 18.5, (90, 110, 140))
    s.polygon([(2, 23), (30, 23), (28, 27), (4, 27)], OUTLINE)
    s.polygon([(3.5, 23.8), (28.5, 23.8), (27, 26), (5, 26)], (215, 220, 228))


def contact_iphone(s):
    s.framed_rect(8, 1, 24, 31, (25, 25, 30), 4)
    s.rect(10.5, 5, 21.5, 25, (100, 170, 240))
    s.circle(16, 28, 1.6, (120, 120, 130))


def group(s):
    person(s, 21, 9, 0.8, (240, 200, 160), (70, 120, 210))
    person(s, 12, 12, 0.9, (255, 214, 170), (60, 170, 70))
    clip_bottom(s.c, round(31 * s.k))


def message_unread(s):
    """A closed envelope: messages wait to be read."""
    s.framed_rect(2, 7, 30, 26, (255, 200, 60), 2)
    s.line(3.5, 8.5, 16, 18, 1.8, OUTLINE)
    s.line(28.5, 8.5, 16, 18, 1.8, OUTLINE)


def message_none(s):
    """A plain envelope: how a message is announced."""
    s.framed_rect(2, 7, 30, 26, (235, 238, 242), 2)
    s.line(3.5, 8.5, 16, 18, 1.8, OUTLINE)
    s.line(28.5, 8.5, 16, 18, 1.8, OUTLINE)


def application(s):
    """The program's own icon: a speech bubble with three dots."""
    s.framed_rect(3, 5, 29, 23, (40, 140, 220), 6)
    s.polygon([(9, 21), (9, 29), (17, 21)], OUTLINE)
    s.polygon([(10.6, 21), (10.6, 26.2), (15.4, 21)], (40, 140, 220))
    for x in (10.5, 16, 21.5):
        s.circle(x, 14, 2.2, (255, 255, 255))


def application_unread(s):
    """The program's icon with a red dot: messages wait unread."""
    application(s)
    s.circle(25, 8, 5.5, (220, 50, 45), (255, 255, 255), 1.6)


def morvanta_gray(s):
    """The program's icon greyed: not connected."""
    s.framed_rect(3, 5, 29, 23, (150, 155, 165), 6)
    s.polygon([(9, 21), (9, 29), (17, 21)], OUTLINE)
    s.polygon([(10.6, 21), (10.6, 26.2), (15.4, 21)], (150, 155, 165))
    for x in (10.5, 16, 21.5):
        s.circle(x, 14, 2.2, (235, 238, 242))


def home(s):
    """A house: the home page of the contact list."""
    s.polygon([(16, 3), (30, 16), (26, 16), (26, 29), (6, 29), (6, 16), (2, 16)], OUTLINE)
    s.polygon([(16, 5.6), (27, 15.4), (24.4, 15.4), (24.4, 27.4), (7.6, 27.4), (7.6, 15.4), (5, 15.4)],
              (40, 140, 220))
    s.rect(13, 19, 19, 27.4, (255, 255, 255), 1)


def add(s):
    """A plus in a green disc: adds an account."""
    s.circle(16, 16, 13, (60, 170, 70), OUTLINE, 1.6)
    s.rect(14, 8, 18, 24, (255, 255, 255), 1)
    s.rect(8, 14, 24, 18, (255, 255, 255), 1)


def badge(s, fill):
    s.circle(24, 24, 7.5, fill, (255, 255, 255), 1.6)


def overlay_away(s):
    badge(s, (250, 180, 30))
    s.line(24, 24, 24, 19.5, 1.6, (255, 255, 255))
    s.line(24, 24, 27.5, 25.5, 1.6, (255, 255, 255))


def overlay_invisible(s):
    badge(s, (150, 155, 165))
    s.circle(24, 24, 3.2, (235, 238, 242))


def overlay_busy(s):
    badge(s, (220, 50, 45))
    s.rect(19.5, 22.6, 28.5, 25.4, (255, 255, 255), 0.8)


def mode_text(s):
    """The chat's text mode: a page of lines."""
    s.framed_rect(5, 3, 27, 29, (250, 250, 245), 2)
    for y in (9, 14, 19, 24):
        s.line(9, y, 23 if y < 24 else 17, y, 1.8, (90, 110, 140))


def mode_voice(s):
    """The chat's voice mode: a microphone on its stand."""
    s.framed_rect(11, 2, 21, 20, (120, 130, 145), 5)
    s.line(7, 14, 7, 17, 1.8, OUTLINE)
    s.line(25, 14, 25, 17, 1.8, OUTLINE)
    s.line(7, 17, 11, 23, 1.8, OUTLINE)
    s.line(25, 17, 21, 23, 1.8, OUTLINE)
    s.line(11, 23, 21, 23, 1.8, OUTLINE)
    s.line(16, 23, 16, 28, 2.2, OUTLINE)
    s.line(10, 29, 22, 29, 2.2, OUTLINE)


def mode_photo(s):
    """The chat's photo mode: a camera."""
    s.framed_rect(9, 6, 18, 11, (70, 75, 85), 1)
    s.framed_rect(2, 9, 30, 27, (70, 75, 85), 3)
    s.circle(16, 18, 7, (40, 140, 220), OUTLINE, 1.6)
    s.circle(16, 18, 3, (200, 230, 250))
    s.circle(25.5, 13, 1.5, (250, 210, 60))


ICONS = {
    "contact_online": (contact_online, False),
    "contact_bot": (contact_bot, False),
    "contact_pc": (contact_pc, False),
    "contact_mobile": (contact_mobile, False),
    "contact_mac": (contact_mac, False),
    "contact_iphone": (contact_iphone, False),
    "group": (group, False),
    "message_unread": (message_unread, False),
    "message_none": (message_none, False),
    "overlay_away": (overlay_away, True),
    "overlay_invisible": (overlay_invisible, True),
    "overlay_busy": (overlay_busy, True),
    "application": (application, False),
    "application_unread": (application_unread, False),
    "morvanta_gray": (morvanta_gray, False),
    "home": (home, False),
    "add": (add, False),
    "mode_text": (mode_text, False),
    "mode_voice": (mode_voice, False),
    "mode_photo": (mode_photo, False),
}


def palette_index(r, g, b):
    """A fixed palette of 6 red, 7 green and 6 blue levels (252 entries)."""
    return (round(r / 51.0) * 7 + round(g / 42.5)) * 6 + round(b / 51.0)


PALETTE = [(ri * 51, int(round(gi * 42.5)), bi * 51) for ri in range(6) for gi in range(7) for bi in range(6)]
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))


def mask_rows(rows, size):
    stride = ((size + 31) // 32) * 4
    out = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        out += bytes(line)
    return out


def image_8bit(rows, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    stride = ((size * 8 + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            line[x] = palette_index(r, g, b) if a >= 128 else 0
        pixels += bytes(line)
    return header + colours + pixels + mask_rows(rows, size)


def image_32bit(rows, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(struct.pack("BBBB", b, g, r, a) for row in reversed(rows) for r, g, b, a in row)
    return header + pixels + mask_rows(rows, size)


def icon_file(images):
    """images: list of (size, bit count, colour count, bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, bits, colours, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset + len(body))
        body += data
    return out + body


def draw(painter, size):
    canvas = Canvas(size, size)
    painter(Scaled(canvas))
    return canvas.rgba_rows()


def write_plugin_icon(folder, painter, file_name, description, comment, resource):
    """Draws one icon with alpha at every size into folder/file_name, with the resource
    description that packs it under `resource` into a plug-in."""
    os.makedirs(folder, exist_ok=True)
    images = []
    for size in SIZES:
        rows = draw(painter, size)
        images.append((size, 8, 0, image_8bit(rows, size)))
        images.append((size, 32, 0, image_32bit(rows, size)))
    with open(os.path.join(folder, file_name), "wb") as out:
        out.write(icon_file(images))
    with open(os.path.join(folder, description), "w") as out:
        out.write("# %s\n" % comment)
        out.write("ICON %s %s\n" % (resource, file_name))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, (painter, with_alpha) in ICONS.items():
        images = []
        for size in SIZES:
            rows = draw(painter, size)
            images.append((size, 8, 0, image_8bit(rows, size)))
            if with_alpha:
                images.append((size, 32, 0, image_32bit(rows, size)))
        with open(os.path.join(folder, name + ".ico"), "wb") as out:
            out.write(icon_file(images))
    # The resource description the program (and the tests standing in for it) pack.
    with open(os.path.join(folder, "icons.res"), "w") as out:
        out.write("# Contact, group and presence icons, drawn by make_icons.py.\n")
        for name in ICONS:
            out.write("ICON %s %s.ico\n" % (name.upper(), name))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the icons of the other networks that bridges reach, numbered 103 to 134, and writes each
as an icon file with network_icons.res, the resource description that packs them into
connection.dll under their numbers.

Usage: make_network_icons.py OUTPUT_FOLDER

Each network has a colour and a mark of its own; its icon is a rounded badge with that mark, and
its second icon (the one its contacts show) the same mark on a round badge. Icons that no network
numbers (109, 110, 112 to 117, 124, 125) are a plain grey badge.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import OUTLINE, SIZES, draw, icon_file, image_32bit, image_8bit  # noqa: E402

WHITE = (255, 255, 255)


def bubble(s):
    s.rect(8, 9, 24, 20, WHITE, 4)
    s.polygon([(11, 19), (11, 25), (17, 19)], WHITE)


def star(s):
    s.c.star(16 * s.k, 16 * s.k, 8.5 * s.k, 3.8 * s.k, WHITE)


def ring(s):
    s.c.ring(16 * s.k, 16 * s.k, 6 * s.k, 3 * s.k, WHITE)


def flower(s):
    for i in range(5):
        angle = math.radians(-90 + i * 72)
        s.circle(16 + 4.6 * math.cos(angle), 16 + 4.6 * math.sin(angle), 3.4, WHITE)


def letter_f(s):
    s.rect(13, 8, 17, 25, WHITE, 1)
    s.rect(13, 8, 22, 11.5, WHITE, 1)
    s.rect(10, 14, 21, 17.5, WHITE, 1)


def bird(s):
    s.ellipse(15, 17, 7.5, 5.5, WHITE)
    s.circle(21, 12, 3.5, WHITE)
    s.polygon([(23.5, 11), (27, 12), (23.5, 13.5)], WHITE)


def bars(s):
    for i, h in enumerate((6, 10, 14)):
        s.rect(9 + i * 5.5, 23 - h, 13 + i * 5.5, 23, WHITE, 1)


def heart(s):
    s.c.heart(16 * s.k, 16.5 * s.k, 6.5 * s.k, WHITE)


def dot(s):
    s.circle(16, 16, 4, WHITE)


# type: (colour, mark); the badge pair of each type is listed in connection's type table.
NETWORKS = {
    "a": ((60, 170, 70), flower),
    "b": ((40, 120, 220), bubble),
    "c": ((250, 180, 30), star),
    "d": ((120, 80, 200), ring),
    "e": ((230, 70, 60), bubble),
    "f": ((60, 90, 160), letter_f),
    "g": ((30, 160, 230), bird),
    "h": ((0, 150, 140), bars),
    "i": ((220, 60, 140), heart),
    "j": ((240, 120, 30), flower),
    "other": ((150, 155, 165), dot),
}

# icon number -> (network, round badge)
ICONS = {
    123: ("a", False), 103: ("a", True),
    118: ("b", False), 107: ("b", True),
    119: ("c", False), 106: ("c", True),
    121: ("d", False), 104: ("d", True),
    122: ("e", False), 105: ("e", True),
    126: ("f", False), 108: ("f", True),
    120: ("g", False), 111: ("g", True),
    130: ("h", False), 129: ("h", True),
    128: ("i", False), 127: ("i", True),
    134: ("j", False), 133: ("j", True),
    131: ("other", False), 132: ("other", True),
}
for number in range(103, 135):
    ICONS.setdefault(number, ("other", True))


def painter(network, rounded):
    colour, mark = NETWORKS[network]

    def paint(s):
        if rounded:
            s.circle(16, 16, 14, colour, OUTLINE, 1.4)
        else:
            s.framed_rect(2, 2, 30, 30, colour, 6, 1.4)
        mark(s)
    return paint


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, (network, rounded) in sorted(ICONS.items()):
        images = []
        for size in SIZES:
            rows = draw(painter(network, rounded), size)
            images.append((size, 8, 0, image_8bit(rows, size)))
            images.append((size, 32, 0, image_32bit(rows, size)))
        with open(os.path.join(folder, "network%d.ico" % number), "wb") as out:
            out.write(icon_file(images))
    with open(os.path.join(folder, "network_icons.res"), "w") as out:
        out.write("# Icons of the bridged networks, drawn by make_network_icons.py.\n")
        for number in sorted(ICONS):
            out.write("ICON %d network%d.ico\n" % (number, number))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the home page's corner picture, two soft speech bubbles in pale tints on white, and
writes it as the palette picture that write_gif encodes (the program's GIF resource 114).

The picture stays light and low in contrast: list rows are drawn over it and must stay readable.

Usage: make_background.py OUTPUT
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import Canvas  # noqa: E402

WIDTH, HEIGHT = 120, 100
WHITE = (255, 255, 255)
BLUE = (226, 234, 244)
BLUE_DOTS = (208, 220, 236)
GREEN = (228, 241, 233)
GREEN_LINES = (212, 230, 219)


def bubbles(c):
    # The larger bubble, its tail down to the left.
    c.rect(8, 8, 90, 60, BLUE + (255,), radius=18)
    c.polygon([(24, 54), (40, 58), (14, 74)], BLUE + (255,))
    for x in (33, 49, 65):
        c.circle(x, 34, 5, BLUE_DOTS + (255,))
    # The answer in front of it, set off by a white rim, its tail down to the right.
    c.rect(46, 44, 116, 88, WHITE + (255,), radius=17)
    c.rect(49, 47, 113, 85, GREEN + (255,), radius=14)
    c.polygon([(92, 80), (106, 80), (112, 96)], GREEN + (255,))
    for y, right in ((60, 100), (72, 88)):
        c.line(61, y, right, y, 5, GREEN_LINES + (255,))


def palette_picture(canvas):
    """The opaque picture as a colour table of at most 256 entries and one index per pixel."""
    rows = canvas.rgb_rows_over(WHITE)
    step = 1
    while True:
        snapped = [[tuple(min(255, round(c / step) * step) for c in pixel[:3]) for pixel in row] for row in rows]
        colours = {}
        for row in snapped:
            for colour in row:
                colours.setdefault(colour, len(colours))
        if len(colours) <= 256:
            return list(colours), bytes(colours[colour] for row in snapped for colour in row)
        step += 1

def main():
    canvas = Canvas(WIDTH, HEIGHT, WHITE + (255,))
    bubbles(canvas)
    colours, indices = palette_picture(canvas)
    if len(colours) < 2:
        colours.append(WHITE)
    with open(sys.argv[1], "wb") as out:
        out.write(b"%d %d %d\n" % (WIDTH, HEIGHT, len(colours)))
        for colour in colours:
            out.write(bytes(colour))
        out.write(indices)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the location plug-in's icon, a map pin on a blue badge, and writes it as location.ico
with location_icons.res, the resource description that packs it into location.dll as icon 101.

Usage: make_location_icon.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import OUTLINE, write_plugin_icon  # noqa: E402

BLUE = (40, 110, 200)
WHITE = (255, 255, 255)


def pin(s):
    s.circle(16, 16, 14, BLUE, OUTLINE, 1.4)
    s.circle(16, 12.5, 6, WHITE)
    s.polygon([(10.8, 15.5), (21.2, 15.5), (16, 25)], WHITE)
    s.circle(16, 12.5, 2.4, BLUE)


def main():
    write_plugin_icon(sys.argv[1], pin, "location.ico", "location_icons.res",
                      "The location plug-in's icon, drawn by make_location_icon.py.", "101")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the update plug-in's icon, an arrow down into a tray on a green badge, and writes it as
download.ico with update_icons.res, the resource description that packs it into updates.dll under
the name DOWNLOAD.

Usage: make_update_icon.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import OUTLINE, SIZES, draw, icon_file, image_32bit, image_8bit  # noqa: E402

GREEN = (50, 160, 80)
WHITE = (255, 255, 255)


def download(s):
    s.circle(16, 16, 14, GREEN, OUTLINE, 1.4)
    s.rect(14, 7, 18, 17, WHITE, 1)
    s.polygon([(9.5, 15), (22.5, 15), (16, 22)], WHITE)
    s.rect(9, 23, 23, 25.5, WHITE, 1)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    images = []
    for size in SIZES:
        rows = draw(download, size)
        images.append((size, 8, 0, image_8bit(rows, size)))
        images.append((size, 32, 0, image_32bit(rows, size)))
    with open(os.path.join(folder, "download.ico"), "wb") as out:
        out.write(icon_file(images))
    with open(os.path.join(folder, "update_icons.res"), "w") as out:
        out.write("# The update plug-in's icon, drawn by make_update_icon.py.\n")
        out.write("ICON DOWNLOAD download.ico\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the update plug-in's icon, an arrow down into a tray on a green badge, and writes it as
download.ico with update_icons.res, the resource description that packs it into updates.dll under
the name DOWNLOAD.

Usage: make_update_icon.py OUTPUT_FOLDER
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import OUTLINE, write_plugin_icon  # noqa: E402

GREEN = (50, 160, 80)
WHITE = (255, 255, 255)


def download(s):
    s.circle(16, 16, 14, GREEN, OUTLINE, 1.4)
    s.rect(14, 7, 18, 17, WHITE, 1)
    s.polygon([(9.5, 15), (22.5, 15), (16, 22)], WHITE)
    s.rect(9, 23, 23, 25.5, WHITE, 1)


def main():
    write_plugin_icon(sys.argv[1], download, "download.ico", "update_icons.res",
                      "The update plug-in's icon, drawn by make_update_icon.py.", "DOWNLOAD")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the link time into a linked module's image header (the ".imghdr" section that
platform/module/ModuleEntry.cpp reserves; layout in platform/include/platform/ModuleRegistration.h),
as the platform's linker stamps each module it links. Runs after every link of the module, so the
stamp is that link's, whatever a compiler cache gave the objects. SOURCE_DATE_EPOCH, when set, is
used instead of the clock, for reproducible builds.

Usage: stamp_module.py <linked file>
"""
import os
import struct
import sys
import time

SECTION = b".imghdr"


class StampError(Exception):
    pass


def find_section(data, wanted):
    """The file offset of a section of a little-endian ELF file, by name."""
    if data[:4] != b"\x7fELF" or data[5] != 1:
        raise StampError("not a little-endian ELF file")
    if data[4] == 2:
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
        entry = lambda at: struct.unpack_from("<IIQQQQ", data, at)  # name, type, flags, addr, offset, size
    elif data[4] == 1:
        shoff, = struct.unpack_from("<I", data, 0x20)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x2E)
        entry = lambda at: struct.unpack_from("<IIIIII", data, at)
    else:
        raise StampError("unknown ELF class")
    sections = [entry(shoff + i * shentsize) for i in range(shnum)]
    names_offset = sections[shstrndx][4]
    for name, _, _, _, offset, size in sections:
        start = names_offset + name
        if data[start:start + len(wanted) + 1] == wanted + b"\0":
            return offset, size
    raise StampError("no %s section" % wanted.decode())


def stamp(path, seconds):
    with open(path, "r+b") as f:
        data = f.read()
        offset, size = find_section(data, SECTION)
        header = data[offset:offset + size]
        if header[:2] != b"MZ" or len(header) < 64:
            raise StampError("the section holds no image header")
        signature, = struct.unpack_from("<I", header, 60)
        if signature + 24 > len(header) or header[signature:signature + 4] != b"PE\0\0":
            raise StampError("the image header has no signature")
        # The file header follows the signature; its link time is its third field.
        f.seek(offset + signature + 4 + 4)
        f.write(struct.pack("<I", seconds & 0xFFFFFFFF))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    seconds = int(os.environ.get("SOURCE_DATE_EPOCH") or time.time())
    try:
        stamp(sys.argv[1], seconds)
    except (OSError, StampError, struct.error) as error:
        sys.stderr.write("stamp_module: %s: %s\n" % (sys.argv[1], error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Packs a module's resources into a C++ source that registers them with the platform when the
module is loaded (FindResourceW, LoadStringW, the menu-bar and version readers find them there).
The packed directory lies in the module's ".rsrc" section, where ExtractIconExW reads it from the
file. One description file per module.

Usage: pack_resources.py <description file> <output .cpp> [--depfile <file>]

The description file has one resource per line; '#' at the start of a line begins a comment,
paths are relative to the description file, texts are "quoted" UTF-8. A name is a number (an id)
or a word (a named resource).

  ICON     <name> <file.ico>       icon group (RT_GROUP_ICON) and its images (RT_ICON)
  BITMAP   <name> <file.bmp>       RT_BITMAP (the file without its 14-byte file header)
  RCDATA   <name> <file>           RT_RCDATA, the file's bytes
  <TYPE>   <name> <file>           a custom type named <TYPE> (e.g. GIF for PNG data), the file's bytes
  INCLUDE  <file>                  the resources of another description (its paths relative to it)
  STRING   <id> "text"             an entry of the string table (LoadStringW)
  VERSION  <key> "value"           a "\\StringFileInfo\\080904b0\\<key>" text; FileVersion and
                                   ProductVersion ("a.b.c.d") also fill the fixed version record
  MENUBAR  <id>                    a menu bar (type MENUBAR) up to its END line:
    BUTTON <command id> "text"|#<string id> [HIDDEN] a soft key sending the command; a hidden one
                                                     is in the bar but takes no soft key
    MENU   [<command id>] "text"|#<string id>        a soft key opening a popup menu, up to END; the
                                                     command id (default 0) names it to its owner
      ITEM <id> "text"|#<string id>                  a menu item
      SEPARATOR
      POPUP "text"|#<string id> ... END              a sub-menu
    END
  END
"""
import os
import shlex
import struct
import sys

RT_ICON, RT_BITMAP, RT_STRING, RT_RCDATA, RT_GROUP_ICON, RT_VERSION = 3, 2, 6, 10, 14, 16
TBSTATE_ENABLED, TBSTATE_HIDDEN = 0x04, 0x08


class PackError(Exception):
    pass


def utf16(text):
    data = text.encode("utf-16-le")
    return [struct.unpack_from("<H", data, i)[0] for i in range(0, len(data), 2)]


def packed_text(text):
    units = utf16(text)
    return struct.pack("<H", len(units)) + b"".join(struct.pack("<H", u) for u in units)


def name_of(token):
    if token.isdigit():
        value = int(token)
        if not 0 < value < 65536:
            raise PackError("id out of range: " + token)
        return value
    return token.upper()


class Line(list):
    """The words of one line and the folder its paths are relative to."""

    def __init__(self, words, folder):
        super().__init__(words)
        self.folder = folder


class Packer:
    def __init__(self, path):
        self.path = path
        self.folder = os.path.dirname(os.path.abspath(path))
        self.resources = []  # (type, name, bytes); type and name are int or str
        self.strings = {}
        self.version = {}
        self.next_icon = 1
        self.deps = [os.path.abspath(path)]

    def read_file(self, relative):
        full = os.path.join(self.folder, relative)
        self.deps.append(full)
        try:
            with open(full, "rb") as f:
                return f.read()
        except OSError as e:
            raise PackError("cannot read %s: %s" % (full, e))

    def add(self, rtype, name, data):
        for t, n, _ in self.resources:
            if t == rtype and n == name:
                raise PackError("resource %r of type %r given twice" % (name, rtype))
        self.resources.append((rtype, name, bytes(data)))

    def add_icon(self, name, data):
        if len(data) < 6:
            raise PackError("icon file too short")
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        if reserved != 0 or kind != 1 or len(data) < 6 + 16 * count:
            raise PackError("not an icon file")
        group = struct.pack("<HHH", 0, 1, count)
        for i in range(count):
            w, h, colors, res, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
            if offset + size > len(data):
                raise PackError("icon image outside the file")
            icon_id = self.next_icon
            self.next_icon += 1
            self.add(RT_ICON, icon_id, data[offset:offset + size])
            group += struct.pack("<BBBBHHIH", w, h, colors, res, planes, bits, size, icon_id)
        self.add(RT_GROUP_ICON, name, group)

    def text_or_string(self, token):
        if token.startswith("#") and token[1:].isdigit():
            string_id = int(token[1:])
            if string_id not in self.strings:
                raise PackError("string %d is not defined (define strings before the menu bar)" % string_id)
            return self.strings[string_id], string_id
        return token, 0

    def menu_items(self, lines):
        items = []
        while lines:
            words = lines.pop(0)
            keyword = words[0].upper()
            if keyword == "END":
                return items
            if keyword == "ITEM":
                text, _ = self.text_or_string(words[2])
                items.append((int(words[1]), 0, text, []))
            elif keyword == "SEPARATOR":
                items.append((0, 1, "", []))
            elif keyword == "POPUP":
                text, _ = self.text_or_string(words[1])
                items.append((0, 2, text, self.menu_items(lines)))
            else:
                raise PackError("unexpected %s in a menu" % keyword)
        raise PackError("menu without END")

    def pack_items(self, items):
        out = b""
        for item_id, flags, text, children in items:
            out += struct.pack("<HHH", item_id, flags, len(children)) + packed_text(text) + self.pack_items(children)
        return out

    def menubar(self, bar_id, lines):
        buttons = []
        while lines:
            words = lines.pop(0)
            keyword = words[0].upper()
            if keyword == "END":
                body = struct.pack("<HH", 2, len(buttons))
                for command, string_id, state, text, items in buttons:
                    body += struct.pack("<HHHH", command, string_id, state, len(items)) + packed_text(text) \
                        + self.pack_items(items)
                self.add("MENUBAR", bar_id, body)
                return
            if keyword == "BUTTON":
                text, string_id = self.text_or_string(words[2])
                flags = [word.upper() for word in words[3:]]
                if any(flag != "HIDDEN" for flag in flags):
                    raise PackError("unexpected %s after a button" % " ".join(words[3:]))
                state = TBSTATE_ENABLED | (TBSTATE_HIDDEN if flags else 0)
                buttons.append((int(words[1]), string_id, state, text, []))
            elif keyword == "MENU":
                command = int(words[1]) if len(words) > 2 else 0
                text, string_id = self.text_or_string(words[-1])
                buttons.append((command, string_id, TBSTATE_ENABLED, text, self.menu_items(lines)))
            else:
                raise PackError("unexpected %s in a menu bar" % keyword)
        raise PackError("menu bar without END")

    def read_lines(self, path, depth=0):
        if depth > 8:
            raise PackError("descriptions include each other: " + path)
        folder = os.path.dirname(os.path.abspath(path))
        lines = []
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                stripped = raw.strip()
                if not stripped or stripped.startswith("#") and not stripped[1:2].isdigit():
                    continue
                try:
                    words = Line(shlex.split(stripped, posix=True), folder)
                except ValueError as e:
                    raise PackError("%s line %d: %s" % (path, number, e))
                if words[0].upper() == "INCLUDE" and len(words) == 2:
                    included = os.path.join(folder, words[1])
                    self.deps.append(os.path.abspath(included))
                    lines += self.read_lines(included, depth + 1)
                else:
                    lines.append(words)
        return lines

    def parse(self):
        lines = self.read_lines(self.path)
        while lines:
            words = lines.pop(0)
            self.folder = words.folder
            keyword = words[0].upper()
            if keyword == "MENUBAR":
                self.menubar(name_of(words[1]), lines)
                continue
            if len(words) != 3:
                raise PackError("expected: %s <name> <value>, got %r" % (keyword, words))
            if keyword == "STRING":
                self.strings[int(words[1])] = words[2]
            elif keyword == "VERSION":
                self.version[words[1]] = words[2]
            elif keyword == "ICON":
                self.add_icon(name_of(words[1]), self.read_file(words[2]))
            elif keyword == "BITMAP":
                data = self.read_file(words[2])
                self.add(RT_BITMAP, name_of(words[1]), data[14:] if data[:2] == b"BM" else data)
            elif keyword == "RCDATA":
                self.add(RT_RCDATA, name_of(words[1]), self.read_file(words[2]))
            else:
                self.add(keyword, name_of(words[1]), self.read_file(words[2]))
        self.pack_strings()
        self.pack_version()

    def pack_strings(self):
        blocks = {}
        for string_id, text in self.strings.items():
            blocks.setdefault(string_id // 16 + 1, {})[string_id % 16] = text
        for block, entries in sorted(blocks.items()):
            self.add(RT_STRING, block, b"".join(packed_text(entries.get(i, "")) for i in range(16)))

    def pack_version(self):
        if not self.version:
            return

        def split(text):
            parts = [int(p) for p in (text.split(".") + ["0"] * 4)[:4]]
            return (parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3]

        file_ms, file_ls = split(self.version.get("FileVersion", "0"))
        product_ms, product_ls = split(self.version.get("ProductVersion", "0"))
        fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, file_ms, file_ls, product_ms, product_ls,
                            0x3F, 0, 0x4, 1, 0, 0, 0)

        def terminated(text):
            return packed_text(text) + b"\0\0"

        body = b"YVR1" + fixed + terminated("080904b0") + struct.pack("<H", len(self.version))
        for key, value in self.version.items():
            body += terminated(key) + terminated(value)
        self.add(RT_VERSION, 1, body)


def directory_order(key):
    """Named before numbered, names by text, numbers by value: the platform's directory order."""
    return (0, key, 0) if isinstance(key, str) else (1, "", key)


def pack_directory(resources):
    """The directory block the platform reads (kernel/ResourceDirectory.h)."""
    ordered = sorted(resources, key=lambda r: (directory_order(r[0]), directory_order(r[1])))
    header_size = 8 + 20 * len(ordered)
    tail = bytearray()

    def place(data, align):
        while (header_size + len(tail)) % align:
            tail.append(0)
        offset = header_size + len(tail)
        tail.extend(data)
        return offset

    entries = b""
    for rtype, name, data in ordered:
        type_id, type_text = (rtype, 0) if isinstance(rtype, int) else (0, place(packed_text(rtype), 2))
        name_id, name_text = (name, 0) if isinstance(name, int) else (0, place(packed_text(name), 2))
        data_offset = place(data, 4)
        entries += struct.pack("<HHIIII", type_id, name_id, type_text, name_text, data_offset, len(data))
    return b"YRS1" + struct.pack("<I", len(ordered)) + entries + bytes(tail)


def write_source(packer, out_path):
    block = pack_directory(packer.resources)
    lines = ["// Generated from %s; do not edit." % os.path.basename(packer.path),
             "#include <platform/ModuleRegistration.h>", "",
             'extern "C" {', 'extern void* __dso_handle __attribute__((visibility("hidden")));', "}", "",
             "namespace {", "",
             "// In a section of its own, where a reader of the module's file finds it too.",
             '__attribute__((section(".rsrc"), used, aligned(8))) const unsigned char g_resources[] = {']
    items = ["0x%02x" % b for b in block]
    for i in range(0, len(items), 16):
        lines.append("    " + ", ".join(items[i:i + 16]) + ",")
    lines += ["};", "",
              "struct Registration {",
              "    Registration() { PlatformRegisterResources(&__dso_handle, g_resources, sizeof g_resources); }",
              "    ~Registration() { PlatformUnregisterResources(&__dso_handle); }",
              "};", "",
              "// Registered before the module's entry point runs, so it can load its own resources.",
              "__attribute__((init_priority(101))) Registration g_registration;", "", "}", ""]
    temporary = out_path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(temporary, out_path)


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--depfile"):
        print(__doc__, file=sys.stderr)
        return 2
    packer = Packer(argv[1])
    try:
        packer.parse()
    except PackError as e:
        print("%s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    write_source(packer, argv[2])
    if len(argv) == 5:
        with open(argv[4], "w", encoding="utf-8") as f:
            f.write("%s: %s\n" % (argv[2].replace(" ", "\\ "), " ".join(d.replace(" ", "\\ ") for d in packer.deps)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Turns a module definition file's export ordinals into a C++ source whose table the platform
reads when GetProcAddress is given an ordinal.

Usage: pack_exports.py <file.def> <output .cpp>

  LIBRARY name                 (ignored)
  EXPORTS
      Function @240 [NONAME]   export `Function` also by ordinal 240
  ; a comment
"""
import os
import re
import sys

ENTRY = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s*@\s*(\d+)(\s+(NONAME|PRIVATE|DATA))*\s*$")


def parse(path):
    ordinals = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split(";", 1)[0].strip()
            if not line or line.upper().startswith(("LIBRARY", "EXPORTS")):
                continue
            match = ENTRY.match(line)
            if not match:
                if re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", line):
                    continue  # exported by name only
                raise ValueError("line %d: expected <name> @<ordinal>: %r" % (number, line))
            ordinal = int(match.group(2))
            if not 0 < ordinal < 65536 or ordinal in ordinals:
                raise ValueError("line %d: ordinal %d out of range or given twice" % (number, ordinal))
            ordinals[ordinal] = match.group(1)
    return ordinals


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        ordinals = parse(argv[1])
    except (OSError, ValueError) as e:
        print("%s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    lines = ["// Generated from %s; do not edit." % os.path.basename(argv[1]),
             "#include <platform/ModuleRegistration.h>", "",
             'extern "C" __attribute__((visibility("default"))) const PlatformExportOrdinal PlatformExportOrdinals[] = {']
    for ordinal, name in sorted(ordinals.items()):
        lines.append('    { %d, "%s" },' % (ordinal, name))
    lines += ["    { 0, nullptr },", "};", ""]
    temporary = argv[2] + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(temporary, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

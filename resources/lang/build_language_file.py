#!/usr/bin/env python3
"""Turns a language source (one "key<TAB>value" per line, UTF-8, # comments) into a .lang file:
each entry the key's bytes, a zero byte, the value's bytes, a zero byte."""
import sys


def main(source, target):
    entries = []
    seen = set()
    with open(source, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if "\t" not in line:
                sys.exit(f"{source}:{number}: no tab between key and value")
            key, value = line.split("\t", 1)
            if key in seen:
                sys.exit(f"{source}:{number}: key given twice: {key}")
            seen.add(key)
            entries.append(key.encode() + b"\0" + value.encode() + b"\0")
    with open(target, "wb") as out:
        out.write(b"".join(entries))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

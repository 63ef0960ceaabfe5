#!/usr/bin/env python3
"""Writes the game's pictures: assets/images/<folder>/<name>.svg.

Usage: make_art.py [--out DIR] [NAME_PREFIX ...]
Without prefixes every picture is written; with them only those whose name
("ui/button", "backgrounds/rock-xmas") starts with one of them.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import backgrounds  # noqa: E402
import instruments  # noqa: E402
import menu  # noqa: E402
import tips  # noqa: E402
import widgets  # noqa: E402

MAX_BYTES = 60 * 1024
DEFAULT_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                           "images")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="the images folder to write into")
    parser.add_argument("prefixes", nargs="*")
    args = parser.parse_args()

    pictures = {}
    for part in (widgets, instruments, menu, backgrounds, tips):
        pictures.update(part.build())

    too_big = []
    for name in sorted(pictures):
        if args.prefixes and not any(name.startswith(p) for p in args.prefixes):
            continue
        text = pictures[name].xml()
        path = os.path.join(args.out, name + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        size = len(text.encode("utf-8"))
        print(f"{size:7d}  {name}.svg")
        if size > MAX_BYTES:
            too_big.append(name)
    if too_big:
        print("over 60 KB: " + ", ".join(too_big), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

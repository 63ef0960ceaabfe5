#!/usr/bin/env python3
"""Splits the Standard MIDI File of a band score into the guitar's song and
the band's part.

abc2midi writes one track for the tune's meta events (tempo, metre, title)
and then one track a voice, in the order of the score's voices. The first
voice is the guitar: its track, with the meta track, becomes GUITAR; every
other voice, with the same meta track, becomes BAND. Both files keep the
source's division and every event's tick, so they share tick 0 and the
tempo map. The event bytes are copied as they are.

Usage: split-band.py SCORE.mid GUITAR.mid BAND.mid
"""
import importlib.util
import os
import sys


def load_trim_lead():
    """trim-lead.py beside this file, for its reading of MIDI chunks."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "trim-lead.py")
    spec = importlib.util.spec_from_file_location("trim_lead", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def chunk(tag, body):
    return tag + len(body).to_bytes(4, "big") + body


def header(division, count):
    return b"MThd" + (6).to_bytes(4, "big") + (1).to_bytes(2, "big") + \
        count.to_bytes(2, "big") + division


def main(source, guitar_path, band_path):
    with open(source, "rb") as f:
        data = f.read()
    parts = list(load_trim_lead().chunks(data))
    if not parts or parts[0][0] != b"MThd":
        raise ValueError("no MThd header")
    head = parts[0][1]
    if int.from_bytes(head[0:2], "big") != 1:
        raise ValueError("not a format 1 file (one track a voice)")
    division = head[4:6]
    tracks = [chunk(tag, body) for tag, body in parts[1:] if tag == b"MTrk"]
    if len(tracks) < 3:
        raise ValueError(f"{len(tracks) - 1} voices; a band score has the guitar and at "
                         "least one band voice")
    meta, guitar, band = tracks[0], tracks[1], tracks[2:]
    with open(guitar_path, "wb") as f:
        f.write(header(division, 2) + meta + guitar)
    with open(band_path, "wb") as f:
        f.write(header(division, 1 + len(band)) + meta + b"".join(band))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except (OSError, ValueError) as e:
        sys.exit(f"split-band: {sys.argv[1]}: {e}")

#!/usr/bin/env python3
"""Writes a large, deterministic Standard MIDI File for the parse + merge
benchmarks: format 1, many tracks of notes, controllers, pitch bends and
program changes under running status, with text, lyric, marker and tempo
meta events and the odd system-exclusive message mixed in.

    python3 bench/make_bench_song.py OUT.mid [TRACKS] [EVENTS_PER_TRACK]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "fuzz"))
from make_midi_corpus import chunk, header, meta, vlq  # noqa: E402


class Lcg:
    """A fixed generator, so every run and every Python writes the same file."""

    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % bound


def track_body(index, events, rng):
    out = bytearray()
    channel = index % 16
    status = None
    if index == 0:
        out += meta(0, 0x51, (500000).to_bytes(3, "big"))
        out += meta(0, 0x58, bytes([4, 2, 24, 8]))
    out += meta(0, 0x03, b"Track %d" % index)
    for i in range(events):
        delta = rng.next(8) * 60 if rng.next(4) else rng.next(20000)
        roll = rng.next(100)
        if roll < 2:
            text = b"line %d of track %d" % (i, index)
            out += meta(delta, [0x01, 0x05, 0x06][rng.next(3)], text)
            status = None  # meta events cancel running status
        elif roll < 3 and index == 0:
            out += meta(delta, 0x51, (400000 + rng.next(200000)).to_bytes(3, "big"))
            status = None
        elif roll < 4 and index % 4 == 1:
            payload = bytes([0x7E, 0x7F, rng.next(128), 0xF7])
            out += vlq(delta) + bytes([0xF0]) + vlq(len(payload)) + payload
            status = None
        else:
            kind = rng.next(20)
            if kind < 16:
                want = 0x90 | channel
                data = bytes([36 + rng.next(60), rng.next(128)])
            elif kind < 18:
                want = 0xB0 | channel
                data = bytes([rng.next(120), rng.next(128)])
            elif kind < 19:
                want = 0xE0 | channel
                data = bytes([rng.next(128), rng.next(128)])
            else:
                want = 0xC0 | channel
                data = bytes([rng.next(128)])
            out += vlq(delta)
            if want != status:
                out.append(want)
                status = want
            out += data
    out += meta(0, 0x2F, b"")
    return bytes(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tracks = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    events = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    rng = Lcg(20240601)
    data = bytearray(header(1, tracks, 480))
    for index in range(tracks):
        data += chunk(b"MTrk", track_body(index, events, rng))
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

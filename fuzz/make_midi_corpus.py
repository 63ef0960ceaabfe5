#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_midi: small Standard MIDI Files, valid ones
covering every event form the reader knows and a few it must refuse.

    python3 fuzz/make_midi_corpus.py fuzz/corpus/midi
"""
import pathlib
import struct
import sys


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


def track(*events):
    return chunk(b"MTrk", b"".join(events))


def ev(delta, *data):
    return vlq(delta) + bytes(data)


def meta(delta, kind, payload):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(payload)) + payload


END = meta(0, 0x2F, b"")
TEMPO_120 = meta(0, 0x51, (500000).to_bytes(3, "big"))
TEMPO_130 = meta(0, 0x51, (461538).to_bytes(3, "big"))


def files():
    yield "format0_basic.mid", header(0, 1, 480) + track(
        TEMPO_120,
        meta(0, 0x58, bytes([4, 2, 24, 8])),
        meta(0, 0x59, bytes([0xFD, 0])),
        ev(0, 0x90, 60, 100), ev(240, 64, 90), ev(240, 60, 0), ev(0, 64, 0),
        ev(0, 0x80, 67, 64), END)
    yield "format1_tick0_tie.mid", header(1, 2, 96) + track(
        meta(0, 0x03, b"Lead"), TEMPO_130, ev(0, 0x90, 40, 80), ev(96, 0x80, 40, 0),
        END) + track(ev(0, 0x91, 52, 70), ev(48, 0x91, 55, 70), ev(48, 0x81, 52, 0), END)
    yield "format2_sysex_unknown_chunk.mid", header(2, 2, 192) + chunk(
        b"XFIH", b"\x00\x01\x02") + track(
        ev(0, 0xF0, 3, 0x7E, 0x7F, 0xF7), ev(0, 0xF7, 1, 0x90),
        meta(0, 0x01, b"text"), meta(0, 0x7F, b"\x43\x10"),
        ev(10, 0xC2, 25), ev(0, 26), END) + track(ev(0, 0x99, 36, 127), END)
    yield "no_end_of_track_long_delta.mid", header(0, 1, 96) + track(
        b"\xFF\xFF\xFF\x7F\x90\x3C\x40", ev(1, 0x80, 60, 0))
    yield "channel_kinds.mid", header(0, 1, 960) + track(
        ev(0, 0xA3, 60, 10), ev(0, 0xB3, 7, 100), ev(0, 10, 64),
        ev(0, 0xD3, 50), ev(0, 0xE3, 0, 0x40), ev(5, 0x7F, 0x7F),
        meta(0, 0x54, bytes([0x60, 0, 3, 0, 0])), meta(0, 0x20, b"\x03"), END)
    yield "zero_tracks.mid", header(1, 0, 96)
    yield "smpte_division.mid", header(0, 1, 0xE728) + track(END)
    yield "truncated_track.mid", (header(0, 1, 96) + track(TEMPO_120, END))[:-3]
    yield "running_status_after_meta.mid", header(0, 1, 96) + track(
        ev(0, 0x90, 60, 1), meta(0, 0x06, b"m"), ev(0, 61, 1), END)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/midi")
    out.mkdir(parents=True, exist_ok=True)
    for name, data in files():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()

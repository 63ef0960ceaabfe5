#!/usr/bin/env python3
"""Moves a Standard MIDI File's notes back so that the first note starts at
tick 0, in place.

abc2midi starts every tune one tick late. In the Melody mode the song waits
on its first note from position 0, so a note that starts a tick later would
leave the first tap judged against no note at all. Only the delta times
change: events at tick 0 (the tune's meta events) stay there, every later
event moves back by the lead. The event bytes, running status included, are
copied as they are.

Usage: trim-lead.py FILE.mid
"""
import sys


def read_vlq(data, i):
    value = 0
    while True:
        byte = data[i]
        i += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, i


def write_vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def events(body):
    """(delta, event bytes, is note-on) of one track chunk's body."""
    i = 0
    status = None
    out = []
    while i < len(body):
        delta, i = read_vlq(body, i)
        start = i
        byte = body[i]
        note_on = False
        if byte == 0xFF:
            length, i = read_vlq(body, i + 2)
            i += length
        elif byte in (0xF0, 0xF7):
            length, i = read_vlq(body, i + 1)
            i += length
        else:
            if byte >= 0x80:
                status = byte
                i += 1
            if status is None:
                raise ValueError("a data byte without a status")
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            note_on = status & 0xF0 == 0x90 and body[i + 1] > 0
            i += size
        out.append((delta, body[start:i], note_on))
    return out


def chunks(data):
    i = 0
    while i < len(data):
        tag = data[i:i + 4]
        length = int.from_bytes(data[i + 4:i + 8], "big")
        yield tag, data[i + 8:i + 8 + length]
        i += 8 + length


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    parsed = []
    for tag, body in chunks(data):
        parsed.append((tag, events(body) if tag == b"MTrk" else body))
    firsts = []
    for tag, track in parsed:
        if tag != b"MTrk":
            continue
        tick = 0
        for delta, _, note_on in track:
            tick += delta
            if note_on:
                firsts.append(tick)
                break
    lead = min(firsts, default=0)
    out = bytearray()
    for tag, track in parsed:
        if tag == b"MTrk":
            body = bytearray()
            tick = 0
            last = 0
            for delta, event, _ in track:
                tick += delta
                moved = tick - lead if tick >= lead else 0
                # Events before the lead all sit at tick 0 (checked, so no
                # order can change).
                if 0 < tick < lead:
                    raise ValueError(f"an event at tick {tick}, before the first note")
                body += write_vlq(moved - last) + event
                last = moved
            track = bytes(body)
        out += tag + len(track).to_bytes(4, "big") + track
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        main(sys.argv[1])
    except (OSError, ValueError, IndexError) as e:
        sys.exit(f"trim-lead: {sys.argv[1]}: {e}")

#!/usr/bin/env python3
"""Cuts or pads a rendered band recording to the length of its song:
writes OUT.wav from IN.wav.

The length is the song's end as the game's sequencer finds it: every event
of the song's tracks merged in tick order, each delta timed at the song's
first tempo (whole beats per minute, as the game reads it) and truncated to
a whole sample on top of the samples before it, at 44 100 Hz; the end is
the last event's sample. The recording keeps its first sample (the song's
tick 0); the last FADE_MS fade out so that the cut does not click.

Usage: fit-clip.py SONG.mid IN.wav OUT.wav
"""
import importlib.util
import math
import os
import sys
import wave

RATE = 44100
FADE_MS = 20


def load_trim_lead():
    """trim-lead.py beside this file, for its reading of MIDI chunks and
    events."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "trim-lead.py")
    spec = importlib.util.spec_from_file_location("trim_lead", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def song_frames(path):
    midi = load_trim_lead()
    with open(path, "rb") as f:
        data = f.read()
    parts = list(midi.chunks(data))
    if not parts or parts[0][0] != b"MThd":
        raise ValueError("no MThd header")
    division = int.from_bytes(parts[0][1][4:6], "big")
    if division == 0 or division & 0x8000:
        raise ValueError("the division is not in ticks per quarter note")
    ticks = []
    first_tempo = None
    for tag, body in parts:
        if tag != b"MTrk":
            continue
        tick = 0
        for delta, event, _ in midi.events(body):
            tick += delta
            ticks.append(tick)
            if first_tempo is None and event[:3] == b"\xff\x51\x03":
                first_tempo = int.from_bytes(event[3:6], "big") or None
    bpm = 60000000 // first_tempo if first_tempo else 120
    # Python's sort is stable: events at one tick keep their track order.
    ticks.sort()
    per_tick = 60.0 / (bpm * division)
    acc = 0
    previous = 0
    for tick in ticks:
        acc = math.trunc(acc + per_tick * float((tick - previous) * RATE))
        previous = tick
    return acc


def main(song, source, target):
    frames = song_frames(song)
    with wave.open(source, "rb") as w:
        if w.getframerate() != RATE or w.getnchannels() != 2 or w.getsampwidth() != 2:
            raise ValueError(f"{source}: not 16-bit stereo at {RATE} Hz")
        pcm = bytearray(w.readframes(w.getnframes()))
    pcm = pcm[:frames * 4] + bytes(max(0, frames * 4 - len(pcm)))
    fade = min(frames, RATE * FADE_MS // 1000)
    for n in range(fade):
        at = (frames - fade + n) * 4
        gain = (fade - n) / fade
        for c in (0, 2):
            v = int.from_bytes(pcm[at + c:at + c + 2], "little", signed=True)
            pcm[at + c:at + c + 2] = int(v * gain).to_bytes(2, "little", signed=True)
    with wave.open(target, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(pcm))
    print(f"{frames} frames ({frames / RATE:.3f} s)")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except (OSError, ValueError, IndexError, wave.Error) as e:
        sys.exit(f"fit-clip: {sys.argv[1]}: {e}")

#!/usr/bin/env python3
"""The end-to-end scripts of tests/e2e under the web build's headless runner
(node) and under the native one, side by side: each must end with the same
exit code, and where it plays, with the same sound (same length; the level of
every 20 ms within 2 % of full scale of the other's and the whole within 1 %
in RMS), and draw the same screenshots: the same size, at most 1 % of the
pixels off by more than 32 levels and 1 level on average. (Text is where they
part: the native SDL_ttf lays glyphs out with HarfBuzz, the web one with
FreeType's own advances, a pixel apart at most.)

Each script starts from a fresh data folder; the privacy policy is accepted
first for every script but the gate's own. The programs the game starts (the
policy link's browser) are stand-ins that do nothing. Scripts that need
more than a data folder (a full disk, a folder of the player's own songs, a
process killed midway) stay with the native suite.

  tests/web/e2e_node.py --native build/fretline --node build-web/fretline-node.js
"""
import argparse
import array
import concurrent.futures
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

TOP = pathlib.Path(__file__).resolve().parents[2]
SCRIPTS = TOP / "tests" / "e2e"

# Scripts that need what a data folder alone does not give, and why.
NATIVE_ONLY = {
    "record_full_disk.script": "needs a full disk",
    "own_songs.script": "needs a folder of the player's own songs",
    "policy_ok_then_stay.script": "is killed midway by its test",
    "interstitials.script": "needs instruments unlocked in the store beforehand",
}
# Scripts run after another in the same data folder.
AFTER = {"locks_kept.script": "locks.script"}

ACCEPT = "wait 0.5\ntap-object Canvas/Landscape/OK\nwait 0.3\nexpect-active Canvas/Menu\n"

WINDOW = 882  # 20 ms at 44.1 kHz
WINDOW_TOLERANCE = 0.02
RMS_TOLERANCE = 0.01


FRESH = {"policy_gate.script"}


def run(command, script, data, audio, shots, timeout, env=None):
    args = command + ["--headless", "--script", str(script), "--data-dir", str(data),
                      "--audio-out", str(audio), "--screenshot-dir", str(shots)]
    try:
        done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout, env=env)
        return done.returncode, done.stderr
    except subprocess.TimeoutExpired:
        return "timed out", ""


def samples(path):
    if not path.exists():
        return None
    with wave.open(str(path)) as w:
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data


def compare_audio(a, b):
    if a is None or b is None:
        return None if (a is None) == (b is None) else "only one run wrote its audio"
    if len(a) != len(b):
        return f"audio lengths differ: {len(a) // 2} and {len(b) // 2} frames"
    scale = 32768.0
    worst = 0.0
    total = 0.0
    step = WINDOW * 2
    for start in range(0, len(a), step):
        sa = sum(x * x for x in a[start:start + step])
        sb = sum(x * x for x in b[start:start + step])
        n = max(1, min(step, len(a) - start))
        worst = max(worst, abs((sa / n) ** 0.5 - (sb / n) ** 0.5) / scale)
        diff = a[start:start + step]
        total += sum((x - y) * (x - y) for x, y in zip(diff, b[start:start + step]))
    rms = (total / max(1, len(a))) ** 0.5 / scale
    if worst > WINDOW_TOLERANCE:
        return f"a 20 ms level differs by {worst:.4f} of full scale"
    if rms > RMS_TOLERANCE:
        return f"the sound differs by {rms:.4f} RMS of full scale"
    return None


PIXELS_OFF = 0.01
LEVELS_OFF = 32
MEAN_OFF = 1.0


def png_pixels(path):
    """Width, height, bytes per pixel and the pixels of an 8-bit RGB(A) PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, chunks, header = 8, [], None
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    if header is None or header[2] != 8 or header[3] not in (2, 6) or header[6] != 0:
        raise ValueError(f"{path}: not an 8-bit RGB or RGBA PNG without interlace")
    width, height, bpp = header[0], header[1], 3 if header[3] == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * bpp
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((x + up) & 255 for x, up in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + (left + prev[i]) // 2) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up, corner = prev[i], (prev[i - bpp] if i >= bpp else 0)
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + near) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, bpp, bytes(out)


def compare_shots(a, b):
    names_a = sorted(p.name for p in a.iterdir())
    names_b = sorted(p.name for p in b.iterdir())
    if names_a != names_b:
        return f"screenshots differ: {names_a} and {names_b}"
    for name in names_a:
        if (a / name).read_bytes() == (b / name).read_bytes():
            continue
        wa, ha, bpp, pa = png_pixels(a / name)
        wb, hb, bpp_b, pb = png_pixels(b / name)
        if (wa, ha, bpp) != (wb, hb, bpp_b):
            return f"screenshot {name}: {wa}x{ha} and {wb}x{hb}"
        off = total = 0
        for i in range(0, len(pa), bpp):
            worst = max(abs(pa[i + k] - pb[i + k]) for k in range(bpp))
            total += worst
            off += worst > LEVELS_OFF
        if off > PIXELS_OFF * wa * ha or total > MEAN_OFF * wa * ha:
            return (f"screenshot {name}: {off} pixels off by more than {LEVELS_OFF} levels, "
                    f"{total / (wa * ha):.2f} levels on average")
    return None


def check(name, native, node, timeout):
    with tempfile.TemporaryDirectory(prefix="fretline-e2e-node-") as tmp:
        tmp = pathlib.Path(tmp)
        seed = tmp / "seed"
        seed.mkdir()
        bin_dir = tmp / "bin"
        bin_dir.mkdir()
        for program in ("xdg-open", "xdg-email"):
            (bin_dir / program).write_text("#!/bin/sh\nexit 0\n")
            (bin_dir / program).chmod(0o755)
        env = dict(os.environ, PATH=f"{bin_dir}:{os.environ.get('PATH', '')}")
        if name not in FRESH:
            accept = tmp / "accept.script"
            accept.write_text(ACCEPT)
            code, err = run(native, accept, seed, tmp / "accept.wav", tmp / "accept-shots", timeout,
                            env)
            if code != 0:
                return f"accepting the policy failed natively ({code}): {err.strip()}"
        results = {}
        for side, command in (("native", native), ("node", node)):
            data = tmp / side / "data"
            shutil.copytree(seed, data)
            shots = tmp / side / "shots"
            shots.mkdir()
            codes = []
            for script in ([AFTER[name]] if name in AFTER else []) + [name]:
                codes.append(run(command, SCRIPTS / script, data, tmp / side / "run.wav", shots,
                                 timeout, env))
            results[side] = (codes, samples(tmp / side / "run.wav"), shots)
        (native_codes, native_audio, native_shots) = results["native"]
        (node_codes, node_audio, node_shots) = results["node"]
        for (a, a_err), (b, b_err) in zip(native_codes, node_codes):
            if a != b:
                return (f"exit codes differ: native {a}, node {b}\n  native: {a_err.strip()}"
                        f"\n  node: {b_err.strip()}")
        if native_codes[-1][0] != 0:
            return f"fails natively too ({native_codes[-1][0]}): {native_codes[-1][1].strip()}"
        return compare_audio(native_audio, node_audio) or compare_shots(native_shots, node_shots)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--native", default=str(TOP / "build" / "fretline"))
    parser.add_argument("--node", default=str(TOP / "build-web" / "fretline-node.js"))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--timeout", type=float, default=600.0)
    parser.add_argument("scripts", nargs="*", help="names in tests/e2e (default: all)")
    options = parser.parse_args()
    for path in (options.native, options.node):
        if not pathlib.Path(path).is_file():
            print(f"e2e-node: {path} is missing: build it first", file=sys.stderr)
            return 2
    native = [options.native]
    node = ["node", "--no-experimental-fetch", options.node]
    names = options.scripts or sorted(p.name for p in SCRIPTS.glob("*.script"))
    skipped = [n for n in names if n in NATIVE_ONLY]
    names = [n for n in names if n not in NATIVE_ONLY]
    for n in skipped:
        print(f"skip {n}: {NATIVE_ONLY[n]}")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = {n: pool.submit(check, n, native, node, options.timeout) for n in names}
        for n in names:
            fault = futures[n].result()
            print(f"{'FAIL' if fault else 'ok'} {n}" + (f": {fault}" if fault else ""), flush=True)
            failed += 1 if fault else 0
    print(f"e2e-node: {len(names) - failed} passed, {failed} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# Renders one MIDI file with fretline-tool and with FluidSynth (32 voices,
# no reverb or chorus) and prints both wall times, how many times faster
# fretline-tool is, and its peak memory.
#
#   bench/render-vs-fluidsynth.sh SONG.mid [BUILD_DIR]
#
# BUILD_DIR (default: build) holds a Release fretline-tool. The sound font is
# $SOUNDFONT (default: /usr/share/sounds/sf2/FluidR3_GM.sf2).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 SONG.mid [BUILD_DIR]" >&2
    exit 2
fi
song=$1
tool=${2:-build}/fretline-tool
soundfont=${SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}

if ! command -v fluidsynth >/dev/null; then
    echo "skipped: fluidsynth is not installed"
    exit 0
fi
if [[ ! -f $soundfont ]]; then
    echo "skipped: no sound font at $soundfont (set SOUNDFONT)"
    exit 0
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "skipped: /usr/bin/time is not installed"
    exit 0
fi
if [[ ! -x $tool ]]; then
    echo "$0: no $tool (build the fretline-tool target in Release)" >&2
    exit 2
fi
if [[ ! -f $song ]]; then
    echo "$0: no such file: $song" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "SECONDS PEAK_KB" of the command.
measure() {
    local log=$work/time.log
    if ! /usr/bin/time -o "$log" -f "%e %M" "$@" >"$work/out.log" 2>&1; then
        echo "$0: failed: $*" >&2
        cat "$work/out.log" >&2
        exit 1
    fi
    tail -n 1 "$log"
}

read -r oursSeconds oursKb < <(measure "$tool" render "$song" -o "$work/ours.wav")
read -r theirSeconds _ < <(measure fluidsynth -ni -R 0 -C 0 -o synth.polyphony=32 \
    -F "$work/fluidsynth.wav" "$soundfont" "$song")

awk -v ours="$oursSeconds" -v their="$theirSeconds" -v kb="$oursKb" 'BEGIN {
    printf "fretline-tool: %.2f s, peak memory %.1f MB\n", ours, kb / 1024
    printf "fluidsynth:    %.2f s\n", their
    if (ours > 0) printf "ratio:         %.2fx faster\n", their / ours
    else print "ratio:         fretline-tool took under 10 ms"
}'

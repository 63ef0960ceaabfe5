#!/bin/sh
# Turns every score in assets/songs/*.abc into the Standard MIDI File beside
# it (same name, .mid) with abc2midi (Debian package abcmidi, which also brings abc2abc). The output
# depends only on the score: abc2midi writes no date or path into the file,
# so running this again over unchanged scores gives the same bytes.
#
# Usage: tools/songs/make-songs.sh [SCORE.abc ...]   (default: every score)
set -eu

if ! command -v abc2midi >/dev/null 2>&1 || ! command -v abc2abc >/dev/null 2>&1; then
    echo "make-songs: abc2midi and abc2abc are needed (apt-get install abcmidi)" >&2
    exit 2
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$#" -eq 0 ]; then
    set -- "$top"/assets/songs/*.abc
fi

status=0
for score in "$@"; do
    if [ ! -f "$score" ]; then
        echo "make-songs: $score: no such score" >&2
        status=2
        continue
    fi
    # abc2abc checks every bar's length against the metre (a pickup bar
    # excepted); abc2midi itself does not.
    bars=$(abc2abc "$score" 2>&1 | grep '%Error' || true)
    if [ -n "$bars" ]; then
        printf '%s\n' "$bars" >&2
        echo "make-songs: $score: a bar does not fit the metre" >&2
        status=1
        continue
    fi
    out="${score%.abc}.mid"
    tmp="$out.tmp"
    # -NGUI: the scores are melody lines; a chord symbol must not add an
    # accompaniment. abc2midi reports faults on stdout with exit code 0, so
    # its messages are kept and any "Error" or "Warning" fails the score.
    if ! log=$(abc2midi "$score" 1 -NGUI -o "$tmp" 2>&1) ||
        printf '%s\n' "$log" | grep -q -e 'Error' -e 'Warning' || [ ! -s "$tmp" ]; then
        printf '%s\n' "$log" >&2
        echo "make-songs: $score: abc2midi failed" >&2
        rm -f "$tmp"
        status=1
        continue
    fi
    # abc2midi starts a tune a tick late; the song must start on its first
    # note.
    if ! python3 "$top/tools/songs/trim-lead.py" "$tmp"; then
        echo "make-songs: $score: the lead could not be trimmed" >&2
        rm -f "$tmp"
        status=1
        continue
    fi
    mv "$tmp" "$out"
    echo "$out"
done
exit "$status"

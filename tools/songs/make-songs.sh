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

. "$top/tools/songs/score-check.sh"

status=0
for score in "$@"; do
    check_score make-songs "$score" || { status=$?; continue; }
    out="${score%.abc}.mid"
    tmp="$out.tmp"
    write_midi make-songs "$score" "$tmp" || {
        status=1
        continue
    }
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

#!/bin/sh
# Turns every band score in assets/songs/band/*.abc into the three files of a
# Song-mode track:
#
#   assets/songs/<name>.mid              the guitar's song (the first voice)
#   assets/songs/band/<name>-band.mid    the band's part (every other voice)
#   assets/sounds/backing/<name>.ogg     the band's part rendered, the backing
#
# abc2midi writes the score as one file, its lead tick is trimmed from every
# track alike (trim-lead.py) and the file is split (split-band.py), so both
# MIDI files share tick 0 and the tempo map. FluidSynth renders the band's
# part at 44 100 Hz with the General MIDI SoundFont FluidR3_GM; the recording
# starts on the song's tick 0 and is cut or padded to the song's end as the
# game times it (fit-clip.py), then encoded to OGG Vorbis with a fixed
# stream serial number, so running this again over unchanged scores gives
# the same files.
#
# Needs: apt-get install abcmidi fluidsynth fluid-soundfont-gm vorbis-tools
# (and python3). A developer tool: the files it makes are committed.
#
# Usage: tools/songs/make-backing.sh [SCORE.abc ...]   (default: every band score)
set -eu

SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2
# FluidSynth's master gain: loud enough beside the guitar's notes, with the
# peaks of every score below full scale.
GAIN=0.5
# Any fixed number: oggenc picks a random stream serial number otherwise.
SERIAL=1

for tool in abc2midi abc2abc fluidsynth oggenc python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make-backing: $tool is needed (apt-get install abcmidi fluidsynth fluid-soundfont-gm vorbis-tools)" >&2
        exit 2
    fi
done
if [ ! -f "$SOUNDFONT" ]; then
    echo "make-backing: $SOUNDFONT is needed (apt-get install fluid-soundfont-gm)" >&2
    exit 2
fi

top=$(cd "$(dirname "$0")/../.." && pwd)
here="$top/tools/songs"
if [ "$#" -eq 0 ]; then
    set -- "$top"/assets/songs/band/*.abc
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/score-check.sh"

status=0
for score in "$@"; do
    check_score make-backing "$score" || { status=$?; continue; }
    name=$(basename "$score" .abc)
    song="$top/assets/songs/$name.mid"
    band="$top/assets/songs/band/$name-band.mid"
    clip="$top/assets/sounds/backing/$name.ogg"
    write_midi make-backing "$score" "$work/$name.mid" || {
        status=1
        continue
    }
    if ! python3 "$here/trim-lead.py" "$work/$name.mid" ||
        ! python3 "$here/split-band.py" "$work/$name.mid" "$work/guitar.mid" "$work/band.mid"; then
        echo "make-backing: $score: the score could not be split" >&2
        status=1
        continue
    fi
    # -ni: no shell, no MIDI input; -F: render to a file as fast as it goes.
    if ! fluidsynth -ni -q -F "$work/render.wav" -r 44100 -g "$GAIN" \
        -o audio.file.type=wav -o audio.file.format=s16 \
        "$SOUNDFONT" "$work/band.mid" >"$work/fluidsynth.log" 2>&1 ||
        [ ! -s "$work/render.wav" ]; then
        cat "$work/fluidsynth.log" >&2
        echo "make-backing: $score: fluidsynth failed" >&2
        status=1
        continue
    fi
    if ! length=$(python3 "$here/fit-clip.py" "$work/guitar.mid" "$work/render.wav" "$work/clip.wav") ||
        ! oggenc -Q -q 3 -s "$SERIAL" -o "$work/clip.ogg" "$work/clip.wav"; then
        echo "make-backing: $score: the recording could not be made" >&2
        status=1
        continue
    fi
    mv "$work/guitar.mid" "$song"
    mv "$work/band.mid" "$band"
    mv "$work/clip.ogg" "$clip"
    echo "$song, $band, $clip: $length"
done
exit "$status"

#!/usr/bin/env bash
# Builds smoke.cpp against a dependency prefix made by build-deps.sh, linked
# statically through pkg-config exactly as the game will be, and runs it under
# node. Usage: run-smoke.sh PREFIX   (build-deps.sh --smoke runs it for you)
# The build goes to a scratch folder that is removed afterwards.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO="$(cd "$HERE/../../.." && pwd)"
PREFIX="${1:?usage: run-smoke.sh PREFIX}"
[ -f "$PREFIX/.complete" ] || { echo "smoke: $PREFIX is not a finished dependency prefix" >&2; exit 1; }

if [ -d /usr/share/nodejs ]; then
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi

OUT="$(mktemp -d "${TMPDIR:-/tmp}/fretline-smoke-XXXXXX")"
trap 'rm -rf "$OUT"' EXIT

# A few small files from the game's own assets; the PNG is a screenshot since
# the game's images are SVG.
png="$REPO/docs/screenshots/house-rewarded.png"
embed=(
    --embed-file "$REPO/assets/sounds/click.ogg@/assets/click.ogg"
    --embed-file "$png@/assets/image.png"
    --embed-file "$REPO/assets/images/ui/progress-circle.svg@/assets/image.svg"
    --embed-file "$REPO/assets/fonts/DejaVuSans.ttf@/assets/font.ttf"
)

mapfile -t deps < <(PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH="" \
    pkg-config --cflags --libs --static sdl2 SDL2_image SDL2_ttf sndfile rubberband pugixml sqlite3 |
    tr ' ' '\n' | grep .)

echo "smoke: building" >&2
em++ -std=c++20 -pthread -fexceptions -O2 -Wall -Werror \
    "$HERE/smoke.cpp" -o "$OUT/smoke.js" \
    "${deps[@]}" "-I$PREFIX/include" "-L$PREFIX/lib" -lmp3lame \
    -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sPTHREAD_POOL_SIZE=2 -sINITIAL_MEMORY=134217728 \
    "${embed[@]}"

echo "smoke: running" >&2
node --no-experimental-fetch "$OUT/smoke.js"

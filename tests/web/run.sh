#!/usr/bin/env bash
# Real-browser tests of the web build:
#   tests/web/run.sh [PAGE_DIR]
# Serves PAGE_DIR (default build-web/page) with scripts/serve-web.sh on a free
# port and drives it in Debian's headless Chromium (/usr/bin/chromium) through
# puppeteer-core, on a phone-sized touch screen with real touch events: the
# first visit's bytes and time to the menu, the privacy gate, audio started by
# the first touch and a strum heard in the game's final mix, the Melody mode's
# frame cost, and a rewarded unlock that survives a reload.
#
# The page it relies on: index.html defines window.fretline before the game
# starts, with
#   ready          a Promise, resolved on the first drawn frame, rejected with
#                  the error's text when the game cannot start
#   active(path)   true when the object at that path (as in tests/e2e/*.script)
#                  exists and is active in the hierarchy
#   rect(path)     {x, y, width, height} in CSS pixels of the viewport, or null
#   audio()        'none' before the first touch, else the AudioContext's state
#   mix()          {frames, peak}: frames of the final mix since audio started;
#                  the largest absolute sample since the previous call
#   tapToSound()   {ms, buffers, bufferFrames, rate} of the latest touch that
#                  started a sound, or null
#   frames()       {count, meanMs, maxMs}: the game's frame cost since the
#                  previous call
#   synced()       a Promise resolved once all data-folder writes so far are
#                  in the browser's storage
#
# Screenshots go to $FRETLINE_WEB_SHOTS (default build-web/screenshots).
# Installs chromium, nodejs and npm when absent, and runs `npm ci` when
# tests/web/node_modules is missing or older than package-lock.json.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
page_dir="${1:-$top/build-web/page}"
page_dir="$(cd "$page_dir" 2>/dev/null && pwd)" || { echo "web tests: no page folder: ${1:-$top/build-web/page}" >&2; exit 2; }
shots="${FRETLINE_WEB_SHOTS:-$top/build-web/screenshots}"
mkdir -p "$shots"
FRETLINE_WEB_SHOTS="$(cd "$shots" && pwd)"
export FRETLINE_WEB_SHOTS
rm -f "$FRETLINE_WEB_SHOTS"/[0-9][0-9]-*.png

missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "web tests: installing ${missing[*]}"
    SUDO=()
    [ "$(id -u)" -ne 0 ] && SUDO=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

stamp="$here/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$here/package-lock.json" -nt "$stamp" ]; then
    (cd "$here" && npm ci --no-audit --no-fund)
fi

log="$(mktemp -t fretline-serve.XXXXXX)"
server_pid=""
tests_pid=""
# shellcheck disable=SC2317  # run by the trap
cleanup() {
    if [ -n "$tests_pid" ]; then
        kill "$tests_pid" 2>/dev/null || true
        wait "$tests_pid" 2>/dev/null || true
    fi
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -f "$log" "$log.err"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$top/scripts/serve-web.sh" "$page_dir" 0 >"$log" 2>"$log.err" &
server_pid=$!
url=""
for _ in $(seq 100); do
    url="$(sed -n 's/^serving .* on \(http:[^ ]*\)$/\1/p' "$log")"
    [ -n "$url" ] && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$log.err" >&2; exit 1; }
    sleep 0.1
done
[ -n "$url" ] || { echo "web tests: the server printed no URL" >&2; exit 1; }
echo "web tests: $page_dir on $url, screenshots in $FRETLINE_WEB_SHOTS"

# In the background so that a signal to this script stops the tests at once
# (the trap's cleanup runs only when the foreground command is done).
status=0
(cd "$top" && FRETLINE_WEB_URL="$url" exec node --test --test-reporter=spec "$here"/*.test.mjs) &
tests_pid=$!
wait "$tests_pid" || status=$?
tests_pid=""
if [ "$status" -ne 0 ]; then
    echo "web tests: the server's last requests:"
    tail -n 40 "$log.err"
fi
exit "$status"

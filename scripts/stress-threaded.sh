#!/usr/bin/env bash
# Runs the Threaded suites over and over, all at once, while busy loops keep
# every core loaded: a test that leans on timing instead of waiting for its
# event fails here long before it trips CI up.
#   PRESET  the build: default (the default), asan or tsan
#   REPEAT  how many times in a row each test must pass (20)
#   LOAD    busy loops running meanwhile (one a core; 0 for none)
# Further arguments go to ctest, e.g. -R MIDIPlayer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${PRESET:-default}
repeat=${REPEAT:-20}
load=${LOAD:-$(nproc)}

# Built before the load starts, so only the tests run under it.
scripts/install-deps.sh
cmake --preset "$preset" -DFRETLINE_WERROR="${FRETLINE_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"

busy=()
stop_load() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_load EXIT
for ((i = 0; i < load; ++i)); do
    (while :; do :; done) &
    busy+=($!)
done
echo "stress: $load busy loops; each Threaded test $repeat times, $(nproc) at once" >&2
PRESET=$preset scripts/test.sh -R Threaded --repeat until-fail:"$repeat" "$@"

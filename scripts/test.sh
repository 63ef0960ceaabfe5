#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# PRESET=asan or PRESET=tsan picks a sanitizer build instead of the default
# one; those build only the test program (and the game it starts), and the
# tsan build only the test files with a Threaded suite, the ones it runs.
# Arguments go to ctest (e.g. -R Threaded).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=${PRESET:-default}
cmake --preset "$preset" -DFRETLINE_WERROR="${FRETLINE_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
# The sanitizers' fixed shadow layout clashes with the wide address-space
# randomisation of recent kernels; running without it is their usual cure.
run=()
if [ "$preset" != default ] && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
# One test per core: the tests are busy, not waiting, most of the time.
"${run[@]}" ctest --preset "$preset" -j "$(nproc)" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# PRESET=asan or PRESET=tsan picks a sanitizer build instead of the default one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
preset=${PRESET:-default}
cmake --preset "$preset" -DFRETLINE_WERROR="${FRETLINE_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"

#!/usr/bin/env bash
# Builds the web version and runs its tests: the end-to-end scripts under
# node beside the native runner (tests/web/e2e_node.py), then the page in a
# real browser (tests/web/run.sh). Installs what is missing itself.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build installs node too (emscripten runs on it).
scripts/build-web.sh
# The native runner the node one is held to.
scripts/install-deps.sh
cmake --preset default -DFRETLINE_WERROR="${FRETLINE_WERROR:-OFF}" >/dev/null
cmake --build --preset default --target fretline
python3 tests/web/e2e_node.py --native build/fretline --node build-web/fretline-node.js
tests/web/run.sh build-web/page

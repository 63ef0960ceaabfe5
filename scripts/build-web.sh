#!/usr/bin/env bash
# Builds Fretline for the browser into build-web/: the page in
# build-web/page/ (serve it with scripts/serve-web.sh) and the headless
# runner for node, build-web/fretline-node.js.
#
# The libraries come from Debian's source packages, built once with
# Emscripten into a cache folder keyed by their versions
# (scripts/web/build-deps.sh; FRETLINE_WEB_CACHE moves the cache). Installs
# what is missing itself (apt-get as root, sudo otherwise).
#
#   scripts/build-web.sh            build (incrementally)
#   BUILD_DIR=DIR scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build-web}
JOBS=${JOBS:-$(nproc)}
export JOBS

prefix=$(scripts/web/build-deps.sh | tail -n 1)
if [ ! -d "$prefix/lib" ]; then
    echo "build-web: the libraries were not built (scripts/web/build-deps.sh)" >&2
    exit 1
fi

# Emscripten's JavaScript tools use Debian's node modules (node-acorn), which a
# node of another origin does not look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Only the libraries of the prefix, never the machine's own.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH
export EM_PKG_CONFIG_PATH="$PKG_CONFIG_LIBDIR"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Libraries built anew (another prefix) mean configuring afresh: the cache
# holds the old prefix's paths.
fresh=()
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && [ "$(cat "$BUILD_DIR/.deps-prefix" 2>/dev/null)" != "$prefix" ]; then
    fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DFRETLINE_WERROR="${FRETLINE_WERROR:-OFF}" \
    "${launcher[@]}" >/dev/null
echo "$prefix" >"$BUILD_DIR/.deps-prefix"
cmake --build "$BUILD_DIR" -j "$JOBS" --target fretline fretline-node
echo "build-web: the page is in $BUILD_DIR/page (scripts/serve-web.sh serves it)"

#!/usr/bin/env bash
# Builds the C/C++ libraries the browser build links with, from Debian's own
# source packages, with Debian's emscripten (no emscripten ports: they download
# from outside, which the build machines cannot reach).
#
# Built, all as static libraries (every object -pthread -O2, C++ also
# -fexceptions): zlib, libpng, FreeType, SDL2 (pthreads, Emscripten video with
# the GLES2 renderer, Emscripten audio), SDL2_image (PNG through libpng, SVG
# through its own reader; every other format off), SDL2_ttf, libogg, libvorbis,
# FLAC and Opus (libsndfile's Xiph support needs all four), libsndfile, SQLite,
# pugixml, Rubber Band (its single-file build) and LAME (library only).
#
# Where: everything lands in one prefix, $CACHE/deps-$KEY, with
#   CACHE = $FRETLINE_WEB_CACHE, else $XDG_CACHE_HOME/fretline-web, else
#           ~/.cache/fretline-web
#   KEY   = a short hash of the emscripten version, the exact Debian version of
#           every source package, and this script and scripts/web/patches/.
# The prefix holds include/, lib/*.a and lib/pkgconfig/*.pc under the
# pkg-config names the native build uses (sdl2 SDL2_image SDL2_ttf sndfile
# rubberband pugixml sqlite3; LAME is include/lame/lame.h + lib/libmp3lame.a).
# A finished prefix is marked by .complete, written last; when it is there the
# script only prints the prefix. A build runs in a scratch folder in the cache
# and is moved into place only when every library succeeded. Older deps-*
# prefixes are removed once a new one is in place. Downloads stay in
# $CACHE/downloads, each library's build log in $CACHE/logs/NAME.log.
#
# Usage: scripts/web/build-deps.sh [--smoke]
#   JOBS=N   parallel jobs (default: nproc)
#   --smoke  also build scripts/web/smoke/smoke.cpp against the prefix and run
#            it under node
# The prefix's absolute path is the last line of standard output; progress
# goes to standard error. A cold build (downloads included) takes about 6
# minutes at -j6 on a 15-core machine, SDL2's configure checks being the
# longest part, and about 7 minutes on 2 cores. A warm run takes
# about a second (the apt look-ups). The finished prefix is about 13 MB.
#
# Linking against the prefix needs -pthread (every object uses shared memory).
# Debian's emscripten run by a Node.js outside Debian needs NODE_PATH to reach
# Debian's node modules (acorn): this script sets it for its own builds.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CACHE="${FRETLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fretline-web}"
JOBS="${JOBS:-$(nproc)}"
SMOKE=0
for arg in "$@"; do
    case "$arg" in
        --smoke) SMOKE=1 ;;
        *) echo "build-deps: unknown argument: $arg" >&2; exit 2 ;;
    esac
done

say() { echo "build-deps: $*" >&2; }
die() { echo "build-deps: error: $*" >&2; exit 1; }

# Host tools: the cross compiler, the source package tools, the build systems,
# a native compiler and tclsh (SQLite's amalgamation is generated with both).
HOST_PACKAGES=(
    emscripten nodejs python3 dpkg-dev cmake ninja-build pkg-config make
    build-essential tcl xz-utils bzip2
)

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${HOST_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing host packages: ${missing[*]}"
    "${SUDO[@]}" apt-get update -q >&2
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# Source packages, in build order.
PACKAGES=(
    zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf
    libogg libvorbis flac opus libsndfile sqlite3 pugixml rubberband lame
)

# --- deb-src entries for the archive this machine already uses -------------
SYS_SOURCES=/etc/apt/sources.list.d/debian.sources
SRC_LIST=/etc/apt/sources.list.d/fretline-web-src.sources
[ -r "$SYS_SOURCES" ] || die "apt sources: $SYS_SOURCES not found (a deb822 Debian sources file is expected)"

# Every "Types: deb" stanza again as "Types: deb-src" with the same URIs,
# Suites, Components and Signed-By.
wanted_src_list() {
    awk '
        function flush(  i) {
            if (isdeb && k > 0) {
                if (n++) print ""
                print "Types: deb-src"
                for (i = 1; i <= k; i++) print keep[i]
            }
            isdeb = 0; k = 0; last = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^[ \t]/ { if (last != "") keep[k] = keep[k] "\n" $0; next }
        {
            f = $0; sub(/:.*/, "", f); last = ""
            if (f == "Types") { if ($0 ~ /[: \t]deb([ \t]|$)/) isdeb = 1; next }
            if (f == "URIs" || f == "Suites" || f == "Components" || f == "Signed-By") {
                keep[++k] = $0; last = f
            }
        }
        END { flush() }
    ' "$SYS_SOURCES"
}

want="$(wanted_src_list)"
[ -n "$want" ] || die "apt sources: no 'Types: deb' entry in $SYS_SOURCES"
need_update=0
if [ ! -f "$SRC_LIST" ] || [ "$(cat "$SRC_LIST")" != "$want" ]; then
    say "writing $SRC_LIST"
    printf '%s\n' "$want" | "${SUDO[@]}" tee "$SRC_LIST" >/dev/null
    need_update=1
fi

# The highest version of source package $1 that apt knows, or nothing.
src_version() {
    local best="" v
    while read -r v; do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
    done < <(apt-cache showsrc --only-source "$1" 2>/dev/null |
             awk -v p="$1" '/^Package:/ { ok = ($2 == p) } ok && /^Version:/ { print $2 }')
    printf '%s' "$best"
}

if [ "$need_update" -eq 0 ]; then
    for p in "${PACKAGES[@]}"; do
        if [ -z "$(src_version "$p")" ]; then need_update=1; break; fi
    done
fi
if [ "$need_update" -eq 1 ]; then
    say "apt-get update"
    "${SUDO[@]}" apt-get update -q >&2 || die "apt-get update failed"
fi

declare -A VERSION
for p in "${PACKAGES[@]}"; do
    VERSION[$p]="$(src_version "$p")"
    [ -n "${VERSION[$p]}" ] || die "$p: no source package in apt's lists (is $SRC_LIST used?)"
done

# --- the key and the prefix ---------------------------------------------------
# Debian's emscripten run by a Node.js outside Debian does not see Debian's node
# modules on its own.
if [ -d /usr/share/nodejs ]; then
    export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi
EMVER="$(emcc --version 2>/dev/null | head -n 1)" || die "emcc: not usable"
[ -n "$EMVER" ] || die "emcc: no version"

key_input() {
    echo "$EMVER"
    for p in "${PACKAGES[@]}"; do echo "$p=${VERSION[$p]}"; done
    sha256sum "$HERE/build-deps.sh"
    if [ -d "$HERE/patches" ]; then
        find "$HERE/patches" -type f -print0 | sort -z | xargs -0 -r sha256sum
    fi
}
KEY="$(key_input | sed "s|$HERE/||" | sha256sum | cut -c1-12)"
PREFIX="$CACHE/deps-$KEY"

if [ -f "$PREFIX/.complete" ]; then
    say "up to date"
else
    mkdir -p "$CACHE/downloads" "$CACHE/logs"
    LOGS="$CACHE/logs"
    # One build at a time; scratch folders left by a killed run go.
    exec 9>"$CACHE/.lock"
    flock 9
    if [ -f "$PREFIX/.complete" ]; then
        say "built meanwhile by another run"
        [ "$SMOKE" -eq 1 ] && { "$HERE/smoke/run-smoke.sh" "$PREFIX" >&2 || die "smoke test failed"; }
        echo "$PREFIX"
        exit 0
    fi
    [ "${FRETLINE_WEB_KEEP_FAILED:-0}" = 1 ] || rm -rf "$CACHE"/tmp-*

    # Strip the epoch: file names leave it out.
    file_version() { printf '%s' "${1#*:}"; }

    for p in "${PACKAGES[@]}"; do
        dsc="$CACHE/downloads/${p}_$(file_version "${VERSION[$p]}").dsc"
        if [ ! -f "$dsc" ]; then
            say "$p: downloading ${VERSION[$p]}"
            (cd "$CACHE/downloads" && apt-get source -q --download-only "$p=${VERSION[$p]}") \
                >"$LOGS/$p.download.log" 2>&1 ||
                { tail -n 20 "$LOGS/$p.download.log" >&2; die "$p: apt-get source failed"; }
            [ -f "$dsc" ] || die "$p: apt-get source gave no $dsc"
        fi
    done

    WORK="$(mktemp -d "$CACHE/tmp-XXXXXX")"
    # FRETLINE_WEB_KEEP_FAILED=1 keeps the scratch folder of a failed build to
    # look into.
    # shellcheck disable=SC2154  # rc is set inside the trap itself
    trap 'rc=$?; if [ "$rc" -ne 0 ] && [ "${FRETLINE_WEB_KEEP_FAILED:-0}" = 1 ]; then
              say "kept $WORK"; else rm -rf "$WORK"; fi' EXIT
    STAGE="$WORK/prefix"
    mkdir -p "$STAGE/include" "$STAGE/lib/pkgconfig"

    C_FLAGS=(-pthread -O2)
    CXX_FLAGS=(-pthread -O2 -fexceptions)
    export CFLAGS="${C_FLAGS[*]}"
    export CXXFLAGS="${CXX_FLAGS[*]}"
    export LDFLAGS="-pthread"
    # emcmake and emconfigure point pkg-config at emscripten's sysroot plus this.
    export EM_PKG_CONFIG_PATH="$STAGE/lib/pkgconfig"
    export PKG_CONFIG_LIBDIR="$STAGE/lib/pkgconfig"
    export PKG_CONFIG_PATH="$STAGE/lib/pkgconfig"

    CURRENT=""
    # run STEP COMMAND...: runs in the current library's log; on failure shows
    # its tail and stops, naming the library and the step.
    run() {
        local step="$1"; shift
        echo "+ [$step] $*" >>"$LOGS/$CURRENT.log"
        if ! "$@" >>"$LOGS/$CURRENT.log" 2>&1; then
            echo "----- tail of $LOGS/$CURRENT.log -----" >&2
            tail -n 40 "$LOGS/$CURRENT.log" >&2
            die "$CURRENT: $step failed (log: $LOGS/$CURRENT.log)"
        fi
    }

    # unpack PKG: extracts the source package (with Debian's own patches) into
    # $WORK/src/PKG and sets SRC.
    unpack() {
        CURRENT="$1"
        : >"$LOGS/$CURRENT.log"
        say "$CURRENT ${VERSION[$CURRENT]}"
        SRC="$WORK/src/$CURRENT"
        mkdir -p "$WORK/src"
        run unpack dpkg-source -x "$CACHE/downloads/${CURRENT}_$(file_version "${VERSION[$CURRENT]}").dsc" "$SRC"
        local patch
        for patch in "$HERE/patches/$CURRENT"-*.patch; do
            [ -f "$patch" ] || continue
            run "patch $(basename "$patch")" patch -d "$SRC" -p1 -i "$patch"
        done
    }

    CMAKE_COMMON=(
        -G Ninja
        -DCMAKE_BUILD_TYPE=Release
        "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
        "-DCMAKE_INSTALL_PREFIX=$STAGE"
        -DCMAKE_INSTALL_LIBDIR=lib
        "-DCMAKE_PREFIX_PATH=$STAGE"
        "-DCMAKE_FIND_ROOT_PATH=$STAGE"
        -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DBUILD_TESTING=OFF
        # Emscripten's own checks (type sizes and the like) run test programs
        # under node; the flag emcmake adds by default stops today's node.
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
    )

    # cmake_build ARGS...: configures $SRC with emcmake, builds and installs.
    cmake_build() {
        run configure emcmake cmake -S "$SRC" -B "$SRC/_build" "${CMAKE_COMMON[@]}" "$@"
        run build cmake --build "$SRC/_build" -j "$JOBS"
        run install cmake --install "$SRC/_build"
    }

    # ar_lib NAME OBJECTS...: a static library in $STAGE/lib.
    ar_lib() {
        local name="$1"; shift
        run archive emar rcs "$STAGE/lib/lib$name.a" "$@"
    }

    # write_pc NAME: writes $STAGE/lib/pkgconfig/NAME.pc from standard input,
    # after a prefix line.
    write_pc() {
        { echo "prefix=$STAGE"; cat; } >"$STAGE/lib/pkgconfig/$1.pc"
    }

    upstream() { local v="${1#*:}"; v="${v%-*}"; printf '%s' "${v%%+*}"; }

    # sdl_addon_pc NAME PACKAGE PRIVATE_REQUIRES DESCRIPTION: the .pc file of
    # an SDL2 add-on library.
    sdl_addon_pc() {
        write_pc "$1" <<EOF
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $4
Version: $(upstream "${VERSION[$2]}")
Requires: sdl2
Requires.private: $3
Libs: -L\${libdir} -l$1
Cflags: -I\${includedir}/SDL2
EOF
    }

    # zlib: its configure script makes a static library and zlib.pc.
    unpack zlib
    (cd "$SRC" && run configure emconfigure ./configure --static "--prefix=$STAGE") || exit 1
    (cd "$SRC" && run build emmake make -j "$JOBS" libz.a) || exit 1
    (cd "$SRC" && run install emmake make install) || exit 1

    unpack libpng1.6
    cmake_build -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF

    # FreeType: zlib (ours) for compressed fonts; no bzip2, PNG glyphs,
    # HarfBuzz or Brotli.
    unpack freetype
    cmake_build -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

    # SDL2: pthreads are off by default on Emscripten; the game's threads need
    # them. Video (Emscripten, GLES2 renderer) and audio stay at their defaults.
    unpack libsdl2
    cmake_build -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_PTHREADS=ON -DSDL_THREADS=ON \
        -DSDL_TEST=OFF -DSDL_VIDEO=ON -DSDL_RENDER=ON -DSDL_AUDIO=ON

    # SDL2_image: PNG through libpng (not stb_image), SVG through its built-in
    # reader, nothing else.
    unpack libsdl2-image
    cmake_build -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

    # Their CMake builds write SDL2_image.pc and SDL2_ttf.pc only for shared
    # libraries.
    sdl_addon_pc SDL2_image libsdl2-image libpng16 "image loading library for Simple DirectMedia Layer"

    unpack libsdl2-ttf
    cmake_build -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
    sdl_addon_pc SDL2_ttf libsdl2-ttf freetype2 \
        "ttf library for Simple DirectMedia Layer with FreeType 2 support"

    unpack libogg
    cmake_build -DINSTALL_DOCS=OFF

    unpack libvorbis
    cmake_build

    # FLAC and Opus: libsndfile's Xiph support (Ogg Vorbis) comes only with
    # both of them.
    unpack flac
    cmake_build -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_ASM=OFF \
        -DWITH_AVX=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

    # Opus: its release tarball lacks a file its CMake build includes, so it is
    # built with its configure script.
    unpack opus
    (cd "$SRC" && run configure emconfigure ./configure --host=wasm32-unknown-linux \
        "--prefix=$STAGE" --disable-shared --enable-static --disable-doc \
        --disable-extra-programs --disable-intrinsics --disable-rtcd --disable-asm \
        --disable-stack-protector) || exit 1
    (cd "$SRC" && run build emmake make -j "$JOBS") || exit 1
    (cd "$SRC" && run install emmake make install) || exit 1

    unpack libsndfile
    cmake_build -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF \
        -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
        -DENABLE_EXPERIMENTAL=OFF -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULE=ON

    # SQLite: the amalgamation is generated with native tools (the source
    # package is the full tree), then compiled on its own.
    unpack sqlite3
    mkdir -p "$SRC/_native"
    (cd "$SRC/_native" && run "configure (native)" env -u CFLAGS -u CXXFLAGS -u LDFLAGS \
        -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH ../configure --disable-tcl --disable-readline) || exit 1
    (cd "$SRC/_native" && run amalgamation env -u CFLAGS -u CXXFLAGS -u LDFLAGS make sqlite3.c) || exit 1
    run compile emcc "${C_FLAGS[@]}" -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 \
        -DSQLITE_ENABLE_COLUMN_METADATA=1 -DHAVE_USLEEP=1 -DHAVE_LOCALTIME_R=1 \
        -c "$SRC/_native/sqlite3.c" -o "$SRC/_native/sqlite3.o"
    ar_lib sqlite3 "$SRC/_native/sqlite3.o"
    run headers install -m 644 "$SRC/_native/sqlite3.h" "$SRC/_native/sqlite3ext.h" "$STAGE/include/"
    write_pc sqlite3 <<EOF
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $(upstream "${VERSION[sqlite3]}")
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF

    unpack pugixml
    cmake_build -DPUGIXML_BUILD_TESTS=OFF

    # Rubber Band: the single-file build, with its built-in FFT and resampler.
    unpack rubberband
    run compile em++ "${CXX_FLAGS[@]}" -std=c++14 -c "$SRC/single/RubberBandSingle.cpp" -o "$SRC/rubberband.o"
    ar_lib rubberband "$SRC/rubberband.o"
    run headers install -D -m 644 -t "$STAGE/include/rubberband" \
        "$SRC/rubberband/RubberBandStretcher.h"
    write_pc rubberband <<EOF
exec_prefix=\${prefix}
libdir=\${exec_prefix}/lib
includedir=\${prefix}/include

Name: rubberband
Description: Audio time-stretching and pitch-shifting library
Version: $(upstream "${VERSION[rubberband]}")
Libs: -L\${libdir} -lrubberband
Cflags: -I\${includedir}
EOF

    # LAME: the library and its header; no front end.
    unpack lame
    (cd "$SRC" && run configure emconfigure ./configure --host=wasm32-unknown-linux \
        "--prefix=$STAGE" --disable-shared --enable-static --disable-frontend \
        --disable-gtktest) || exit 1
    (cd "$SRC" && run "build decoder" emmake make -j "$JOBS" -C mpglib) || exit 1
    (cd "$SRC" && run build emmake make -j "$JOBS" -C libmp3lame) || exit 1
    (cd "$SRC" && run install emmake make -C libmp3lame install) || exit 1
    (cd "$SRC" && run "install headers" emmake make -C include install) || exit 1

    # --- into place -----------------------------------------------------------
    CURRENT=finish
    : >"$LOGS/$CURRENT.log"
    for pc in sdl2 SDL2_image SDL2_ttf sndfile rubberband pugixml sqlite3; do
        [ -f "$STAGE/lib/pkgconfig/$pc.pc" ] || die "finish: $pc.pc missing from the prefix"
    done
    if [ ! -f "$STAGE/include/lame/lame.h" ] || [ ! -f "$STAGE/lib/libmp3lame.a" ]; then
        die "finish: LAME's header or library missing from the prefix"
    fi
    run "check pkg-config" env PKG_CONFIG_LIBDIR="$STAGE/lib/pkgconfig" PKG_CONFIG_PATH="" \
        pkg-config --cflags --libs --static sdl2 SDL2_image SDL2_ttf sndfile rubberband pugixml sqlite3
    # Shared memory needs every object built with atomics and bulk memory:
    # check each object's wasm feature list.
    mkdir -p "$WORK/objects"
    for a in "$STAGE"/lib/*.a; do
        d="$WORK/objects/$(basename "$a" .a)"
        mkdir -p "$d"
        (cd "$d" && run "unpack $(basename "$a")" emar x "$a") || exit 1
    done
    run "check objects for atomics" python3 - "$WORK/objects" <<'PY'
import pathlib, sys
bad = []
for f in sorted(pathlib.Path(sys.argv[1]).glob("*/*")):
    data = f.read_bytes()
    if data[:4] != b"\0asm":
        continue
    at = data.find(b"target_features")
    feats = data[at:at + 512] if at >= 0 else b""
    if b"+\x07atomics" not in feats or b"+\x0bbulk-memory" not in feats:
        bad.append(f"{f.parent.name}.a: {f.name}")
for b in bad:
    print("built without atomics/bulk-memory:", b)
sys.exit(1 if bad else 0)
PY
    # Drop what only the build needed, then point every text file (pkg-config,
    # CMake and sdl2-config files) at the final place.
    rm -rf "$STAGE/share/doc" "$STAGE/share/man" "$STAGE/lib/"*.la
    grep -rlIF "$STAGE" "$STAGE" | while read -r f; do
        sed -i "s|$STAGE|$PREFIX|g" "$f"
    done
    date -u +%FT%TZ >"$STAGE/.complete"
    rm -rf "$PREFIX"
    mv "$STAGE" "$PREFIX"
    for old in "$CACHE"/deps-*; do
        [ "$old" = "$PREFIX" ] || rm -rf "$old"
    done
    say "built $PREFIX"
fi

if [ "$SMOKE" -eq 1 ]; then
    "$HERE/smoke/run-smoke.sh" "$PREFIX" >&2 || die "smoke test failed"
fi

echo "$PREFIX"

#!/usr/bin/env bash
# Installs the Debian packages Fretline builds and runs with. Safe to run any
# number of times: when everything is present it does nothing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config clang-format-14
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
    libsndfile1-dev librubberband-dev libmp3lame-dev libpugixml-dev
    xdg-utils  # xdg-open and xdg-email: the share chooser opens the folder and a mail with them
    lame  # the encoder's own command line: the recording benchmark compares with it
    desktop-file-utils  # desktop-file-validate: the install test checks the desktop entry
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

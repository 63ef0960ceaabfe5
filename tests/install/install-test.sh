#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed game from
# an empty folder elsewhere: it must find its assets where it is installed,
# pass the privacy gate and reach the menu headless. Also checks the
# programs' --help and --version and the desktop entry.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"
cmake --install "$build" --prefix "$prefix" >/dev/null

mkdir "$work/elsewhere"
cd "$work/elsewhere"
game="$prefix/bin/fretline"
tool="$prefix/bin/fretline-tool"
[ "$("$game" --version)" = "fretline $("$tool" --version | cut -d' ' -f2)" ]
"$game" --version | grep -Eq '^fretline [0-9]+\.[0-9]+\.[0-9]+$'
"$game" --help | grep -q '^usage: fretline'
# The assets it reads are the installed ones.
[ "$("$game" --help | sed -n 's/^assets: //p')" = "$prefix/share/fretline/assets" ]
"$tool" --help | grep -q '^usage: fretline-tool'

cat >"$work/to-menu.script" <<'SCRIPT'
wait 0.5
expect-active Canvas/Landscape
tap-object Canvas/Landscape/OK
wait 0.5
expect-active Canvas/Menu
SCRIPT
"$game" --headless --script "$work/to-menu.script" --data-dir "$work/data"
# Nothing was looked for or left in the working folder.
[ -z "$(ls -A)" ]

desktop-file-validate "$prefix/share/applications/fretline.desktop"
[ -s "$prefix/share/icons/hicolor/scalable/apps/fretline.svg" ]
echo "installed game reached the menu"

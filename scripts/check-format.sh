#!/usr/bin/env bash
# Checks that every C++ file tracked by git is formatted as .clang-format
# says, with clang-format 14 (other versions lay some lines out differently,
# so the version is pinned). Lists the files that differ and exits 1.
# --fix formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
format=clang-format-14
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
    echo "Not formatted with $format (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"

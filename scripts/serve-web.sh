#!/usr/bin/env bash
# Serves the web build on this machine, cross-origin isolated as a threaded
# WebAssembly page needs, with gzip for the browsers that accept it.
#   scripts/serve-web.sh [DIR] [PORT]
# DIR defaults to build-web/page at the repo top, PORT to 8080 (0 picks a
# free one); only 127.0.0.1 is bound. Prints the URL it serves on.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$top/build-web/page}"
port="${2:-8080}"
exec python3 "$top/scripts/web/serve.py" "$dir" "$port"

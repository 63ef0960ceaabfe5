#!/usr/bin/env bash
# Parses (and merges) one large generated MIDI file with fretline_bench and
# with the npm package midi-file under node, and prints both MB/s figures and
# how many times faster ours is. midi-file only parses (it keeps the tracks
# apart), so the comparison favours it.
#
#   bench/midi-vs-midi-file.sh [BUILD_DIR] [TRACKS] [EVENTS_PER_TRACK]
#
# BUILD_DIR (default: build) holds a Release or RelWithDebInfo fretline_bench.
# Pin it to one core for steady figures: taskset -c 8 bench/midi-vs-midi-file.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build}/bench/fretline_bench
tracks=${2:-24}
events=${3:-60000}

for tool in node npm python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 0
    fi
done
if [[ ! -x $bench ]]; then
    echo "$0: no $bench (build the fretline_bench target)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
song=$work/song.mid
python3 "$here/make_bench_song.py" "$song" "$tracks" "$events"
echo "song: $(stat -c %s "$song") bytes, $tracks tracks"

reference=$here/midi-file-reference
if [[ ! -d $reference/node_modules/midi-file ]]; then
    (cd "$reference" && npm ci --no-audit --no-fund >/dev/null)
fi

FRETLINE_BENCH_SMF=$song "$bench" --benchmark_filter='^BM_SmfParseAndMergeFile(/|$)' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/ours.json"
theirs=$(node "$reference/parse.js" "$song" 9)

node -e '
const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const median = report.benchmarks.find((b) => b.aggregate_name === "median");
if (!median || median.error_occurred) throw new Error("no median in the benchmark report");
const ours = median.bytes_per_second / 1e6;
const theirs = Number(/([0-9.]+) MB\/s/.exec(process.argv[2])[1]);
console.log(`fretline parse + merge: ${ours.toFixed(1)} MB/s (median of 5)`);
console.log(process.argv[2]);
console.log(`ratio: ${(ours / theirs).toFixed(2)}x midi-file`);
' "$work/ours.json" "$theirs"

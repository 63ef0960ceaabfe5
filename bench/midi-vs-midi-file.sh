#!/usr/bin/env bash
# Parses (and merges) one large generated MIDI file with fretline_bench and
# with the npm package midi-file under node, and prints both MB/s figures and
# how many times faster ours is. midi-file only parses (it keeps the tracks
# apart), so the comparison favours it.
#
#   bench/midi-vs-midi-file.sh [BUILD_DIR] [TRACKS] [EVENTS_PER_TRACK]
#
# BUILD_DIR (default: build) holds a Release or RelWithDebInfo fretline_bench;
# ROUNDS (default 3) alternating runs of each are made.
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

# Alternate rounds of the two, so a change in the machine's load over the
# run falls on both; each figure is the median over the rounds.
rounds=${ROUNDS:-3}
for ((round = 0; round < rounds; ++round)); do
    FRETLINE_BENCH_SMF=$song "$bench" --benchmark_filter='^BM_SmfParseAndMergeFile(/|$)' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json >"$work/ours-$round.json"
    node "$reference/parse.js" "$song" 9 >"$work/theirs-$round.txt"
done

node -e '
const fs = require("fs");
const [work, rounds] = [process.argv[1], Number(process.argv[2])];
const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const ours = [];
const theirs = [];
for (let round = 0; round < rounds; ++round) {
    const report = JSON.parse(fs.readFileSync(`${work}/ours-${round}.json`, "utf8"));
    const m = report.benchmarks.find((b) => b.aggregate_name === "median");
    if (!m || m.error_occurred) throw new Error("no median in the benchmark report");
    ours.push(m.bytes_per_second / 1e6);
    const line = fs.readFileSync(`${work}/theirs-${round}.txt`, "utf8");
    theirs.push(Number(/([0-9.]+) MB\/s/.exec(line)[1]));
}
const show = (values) => values.map((v) => v.toFixed(1)).join(", ");
console.log(`fretline parse + merge: ${median(ours).toFixed(1)} MB/s (rounds: ${show(ours)})`);
console.log(`midi-file parseMidi:    ${median(theirs).toFixed(1)} MB/s (rounds: ${show(theirs)})`);
console.log(`ratio: ${(median(ours) / median(theirs)).toFixed(2)}x midi-file`);
' "$work" "$rounds"

// Parses one Standard MIDI File with midi-file's parseMidi N times (after a
// few untimed warm-up runs) and prints the median MB/s of the timed runs.
//
//   node parse.js SONG.mid [RUNS]
const fs = require("fs");
const { parseMidi } = require("midi-file");

const [file, runsArg] = process.argv.slice(2);
if (!file) {
    console.error("usage: node parse.js SONG.mid [RUNS]");
    process.exit(2);
}
const bytes = fs.readFileSync(file);
const runs = Number(runsArg || 10);
let events = 0;
for (let i = 0; i < 3; ++i) events = parseMidi(bytes).tracks.reduce((n, t) => n + t.length, 0);
const rates = [];
for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const midi = parseMidi(bytes);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    if (midi.tracks.length === 0) throw new Error("no tracks parsed");
    rates.push(bytes.length / 1e6 / seconds);
}
rates.sort((a, b) => a - b);
console.log(`midi-file parseMidi: ${rates[runs >> 1].toFixed(1)} MB/s (median of ${runs}, ${events} events)`);

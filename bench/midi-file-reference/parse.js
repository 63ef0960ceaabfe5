// Parses one Standard MIDI File with midi-file's parseMidi and prints the
// median MB/s over SAMPLES timed samples (default 9). A second of untimed
// parses first lets the JIT settle; each sample parses until 0.2 s have
// passed, so a small file is timed in the steady state, collections included.
//
//   node parse.js SONG.mid [SAMPLES]
const fs = require("fs");
const { parseMidi } = require("midi-file");

const [file, samplesArg] = process.argv.slice(2);
if (!file) {
    console.error("usage: node parse.js SONG.mid [SAMPLES]");
    process.exit(2);
}
const bytes = fs.readFileSync(file);
const samples = Number(samplesArg || 9);
const seconds = (since) => Number(process.hrtime.bigint() - since) / 1e9;
let events = 0;
for (const start = process.hrtime.bigint(); seconds(start) < 1; ) {
    events = parseMidi(bytes).tracks.reduce((n, t) => n + t.length, 0);
}
const rates = [];
for (let i = 0; i < samples; ++i) {
    const start = process.hrtime.bigint();
    let parses = 0;
    while (parses === 0 || seconds(start) < 0.2) {
        if (parseMidi(bytes).tracks.length === 0) throw new Error("no tracks parsed");
        ++parses;
    }
    rates.push((bytes.length * parses) / 1e6 / seconds(start));
}
rates.sort((a, b) => a - b);
const median = rates[samples >> 1].toFixed(1);
console.log(`midi-file parseMidi: ${median} MB/s (median of ${samples}, ${events} events)`);

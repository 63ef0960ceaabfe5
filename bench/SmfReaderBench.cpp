// Parsing and merging a song as a load does: a generated format-1 file of
// 10 000 events over four tracks (running status, a tempo and end-of-track
// events included), read from bytes in memory. With FRETLINE_BENCH_SMF set
// to a file's path, BM_SmfParseAndMergeFile does the same with that file (see
// bench/midi-vs-midi-file.sh, which compares it with a reference parser).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/media/SmfReader.h"

namespace {

using platform::SmfReader;

// Song() gives each track EVENTS / TRACKS events, so EVENTS must divide evenly by TRACKS or the
// size check in BM_SmfParseAndMerge fails. The track number also fills the low four bits of the
// status byte, so TRACKS can be at most 16.
constexpr int TRACKS = 4;
constexpr int EVENTS = 10'000;

// Appends the low `count` bytes of the value, highest first: 480 in two bytes gives 0x01 0xE0. The
// count is at most 4, the width of the value.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes a variable-length quantity: seven bits a byte, with the top bit set on all but the last.
// The groups come out lowest first, so they are kept and written backwards: 200 splits into 0x48
// and 1 and is written 0x81 0x48. Four bytes hold 28 bits; higher ones would be dropped.
void PutVlq(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

std::vector<std::uint8_t> Song() {
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBe(file, 6, 4);
    PutBe(file, 1, 2);
    PutBe(file, TRACKS, 2);
    PutBe(file, 480, 2);
    const int perTrack = EVENTS / TRACKS;
    for (int t = 0; t < TRACKS; ++t) {
        std::vector<std::uint8_t> body;
        int count = 1;  // end-of-track
        if (t == 0) {
            body.insert(body.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
            ++count;
        }
        // Delta and status of the first note. Later notes leave the status out, and the loop
        // writes no delta at i = 0 because it is already here.
        body.push_back(0x00);
        body.push_back(static_cast<std::uint8_t>(0x90 | t));
        // Each track ends up with 2500 events: track 0 has 2498 notes beside its tempo and
        // end-of-track, the others 2499.
        for (int i = 0; count < perTrack; ++i, ++count) {
            if (i > 0) PutVlq(body, static_cast<std::uint32_t>((i * 37 + t * 11) % 300));
            body.push_back(static_cast<std::uint8_t>(40 + (i * 7 + t) % 48));
            // A note-on of velocity 0 counts as a note-off, so one status byte serves for both.
            body.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? 90 : 0));
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        PutBe(file, static_cast<std::uint32_t>(body.size()), 4);
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

void BM_SmfParseAndMerge(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = Song();
    for (auto _ : state) {
        // Parsed anew each time, since Merge changes the file it is given.
        auto result = SmfReader::Parse(bytes);
        if (!result.file) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        SmfReader::Merge(*result.file);
        if (result.file->tracks[0].events.size() != EVENTS) {
            state.SkipWithError("the generated song does not hold the planned events");
            break;
        }
        benchmark::DoNotOptimize(result.file->tracks[0].events.data());
    }
    state.SetItemsProcessed(state.iterations() * EVENTS);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SmfParseAndMerge)->Unit(benchmark::kMicrosecond);

void ParseAndMergeFile(benchmark::State& state, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    // These iterators read the stream's buffer directly and leave its state alone, so reaching the
    // end does not trip the check below.
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in || bytes.empty()) {
        state.SkipWithError(("cannot read " + path).c_str());
        return;
    }
    std::size_t events = 0;
    for (auto _ : state) {
        auto result = SmfReader::Parse(bytes);
        if (!result.file) {
            state.SkipWithError((path + ": " + result.error).c_str());
            return;
        }
        // Counted before Merge, which gathers the events into the first track.
        std::size_t parsed = 0;
        for (const auto& track : result.file->tracks) parsed += track.events.size();
        SmfReader::Merge(*result.file);
        events = result.file->tracks[0].events.size();
        if (events != parsed) {
            state.SkipWithError("the merge lost or made up events");
            return;
        }
        benchmark::DoNotOptimize(result.file->tracks[0].events.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// Registered only when a file is named, so a plain run has no failing entry.
// Wall time, as the reference it is compared with is timed.
[[maybe_unused]] const bool FILE_BENCHMARK = [] {
    // Runs while statics are initialised, before main; the constant exists only to make that
    // happen.
    const char* path = std::getenv("FRETLINE_BENCH_SMF");
    if (path != nullptr && *path != '\0') {
        benchmark::RegisterBenchmark("BM_SmfParseAndMergeFile", ParseAndMergeFile,
                                     std::string(path))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace

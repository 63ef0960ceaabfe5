// Listing the player's own songs as the track list does: a folder of 500
// MIDI files (each a band of guitar, piano and bass, 150 notes a part, and
// drums), read on the shared thread pool, the listing handed to the main
// thread. The figure is the wall time from the start of the listing to its
// arrival on the main thread; the budget is 0.2 s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TempDataDir.h"
#include "audio/SongBytes.h"
#include "catalog/OwnSongs.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/Rx.h"
#include "platform/rx/Streams.h"

namespace {

constexpr int FILES = 500;
constexpr int NOTES = 150;

songtest::Bytes Part(const std::string& name, std::uint8_t first, std::uint8_t channel) {
    std::vector<songtest::Event> events;
    songtest::Bytes meta{0xFF, 0x03, static_cast<std::uint8_t>(name.size())};
    meta.insert(meta.end(), name.begin(), name.end());
    events.push_back({0, meta});
    for (int i = 0; i < NOTES; ++i) {
        const auto note = static_cast<std::uint8_t>(first + i % 12);
        events.push_back(songtest::NoteOn(0, note, channel));
        events.push_back(songtest::NoteOff(48, note, channel));
    }
    return songtest::Track(events);
}

songtest::Bytes Band() {
    return songtest::Song(96, {songtest::Track({songtest::Tempo(0, 500000)}), Part("Guitar", 52, 0),
                               Part("Piano", 60, 1), Part("Bass", 40, 2), Part("Drums", 36, 9)});
}

void BM_OwnSongsListing(benchmark::State& state) {
    bench::TempDataDir data;
    const std::filesystem::path folder = data.path() / catalog::OwnSongs::FOLDER;
    std::filesystem::create_directories(folder);
    const songtest::Bytes band = Band();
    for (int i = 0; i < FILES; ++i) {
        std::ofstream(folder / ("song " + std::to_string(i) + ".mid"), std::ios::binary)
            .write(reinterpret_cast<const char*>(band.data()),
                   static_cast<std::streamsize>(band.size()));
    }
    platform::MainThread::Drain();  // the caller is the main thread
    std::size_t rows = 0;
    for (auto _ : state) {
        std::optional<catalog::OwnSongs::Listing> arrived;
        platform::Subscription listing =
            platform::Streams::Start([folders = catalog::OwnSongs::Folders()] {
                return catalog::OwnSongs::List(folders);
            })
                .SubscribeOnPool()
                .ObserveOnMain()
                .Subscribe([&arrived](catalog::OwnSongs::Listing l) { arrived = std::move(l); });
        while (!arrived) platform::MainThread::Drain();
        rows = arrived->songs.size();
        listing.Dispose();
    }
    if (rows != static_cast<std::size_t>(FILES) * 3) state.SkipWithError("rows missing");
    state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_OwnSongsListing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

// libFuzzer entry for the Standard MIDI File reader: any bytes are parsed;
// a file that parses is merged and its note-ons taken, as a song load does.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/media/SmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::SmfReader;
    auto result = SmfReader::Parse(std::span<const std::uint8_t>(data, size));
    if (!result.file) {
        // A refusal must say why.
        if (result.error.empty()) __builtin_trap();
        return 0;
    }
    platform::SongFile& file = *result.file;
    std::uint64_t events = 0;
    for (const auto& track : file.tracks) events += track.events.size();
    SmfReader::Merge(file);
    if (file.tracks.size() != 1 || file.tracks[0].events.size() != events) __builtin_trap();
    // The merged deltas add up to the track's total.
    std::uint64_t sum = 0;
    for (const auto& event : file.tracks[0].events) sum += event->time;
    if (sum != file.tracks[0].totalTime) __builtin_trap();
    const auto noteOns = SmfReader::NoteOns(file);
    for (const auto& event : noteOns) {
        if (event->velocity == 0 || event->note >= 0x80) __builtin_trap();
    }
    (void)SmfReader::FirstTempo(file);
    return 0;
}

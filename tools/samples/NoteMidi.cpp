/*
 * Builds a complete one-note MIDI file in memory in the constructor; Write just stores the bytes.
 * Events go to a separate track buffer first, because the track's length has to precede its data.
 */
#include "NoteMidi.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace samples {

namespace {

// Splits the value into 7-bit groups, collected lowest first and written highest first, with the
// top bit set on all but the last byte. 300 becomes 0x82 0x2C.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 5);
    for (int i = count - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(groups[i] | (i > 0 ? 0x80 : 0x00)));
    }
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t SecondsToTicks(double seconds) {
    const double ticksPerSecond =
        NoteMidi::TICKS_PER_QUARTER * 1e6 / static_cast<double>(NoteMidi::TEMPO_US);
    // Negative durations count as 0, since a delta time cannot run backwards.
    return static_cast<std::uint32_t>(std::lround(std::max(seconds, 0.0) * ticksPerSecond));
}

}  // namespace

NoteMidi::NoteMidi(int program, int note, int velocity, double holdSeconds, double tailSeconds) {
    // Data bytes have 7 bits; a set top bit would be read as a status byte.
    const auto data7 = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); };
    constexpr std::uint8_t CHANNEL = 0;  // never 9: that is the drum channel

    std::vector<std::uint8_t> track;
    // delta is the time since the previous event, in ticks. The setup events use 0, so their order
    // here is what puts them ahead of the note.
    const auto event = [&](std::uint32_t delta, std::initializer_list<std::uint8_t> data) {
        PutVarLen(track, delta);
        track.insert(track.end(), data);
    };
    event(0, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(TEMPO_US >> 16),
              static_cast<std::uint8_t>(TEMPO_US >> 8), static_cast<std::uint8_t>(TEMPO_US)});
    event(0, {0xB0 | CHANNEL, 121, 0});  // reset all controllers
    event(0, {0xB0 | CHANNEL, 7, 100});  // channel volume
    event(0, {0xB0 | CHANNEL, 10, 64});  // pan centre
    event(0, {0xB0 | CHANNEL, 91, 0});   // reverb send
    event(0, {0xB0 | CHANNEL, 93, 0});   // chorus send
    event(0, {0xC0 | CHANNEL, data7(program)});
    // Velocity is at least 1 because a note-on with velocity 0 means note-off.
    event(0, {0x90 | CHANNEL, data7(note), data7(std::max(velocity, 1))});
    event(SecondsToTicks(holdSeconds), {0x80 | CHANNEL, data7(note), 0});
    // End of track comes tailSeconds after the note-off, leaving time for the release.
    event(SecondsToTicks(tailSeconds), {0xFF, 0x2F, 0x00});

    _bytes = {'M', 'T', 'h', 'd'};
    // The header length: three 2-byte fields make 6 bytes.
    PutBigEndian(_bytes, 6, 4);
    PutBigEndian(_bytes, 0, 2);  // format 0
    PutBigEndian(_bytes, 1, 2);  // one track
    PutBigEndian(_bytes, TICKS_PER_QUARTER, 2);
    _bytes.insert(_bytes.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(_bytes, static_cast<std::uint32_t>(track.size()), 4);
    _bytes.insert(_bytes.end(), track.begin(), track.end());
}

bool NoteMidi::Write(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(_bytes.data()),
              static_cast<std::streamsize>(_bytes.size()));
    // Closing flushes the buffer before the state is tested, so a late write error also yields
    // false, as does a failed open.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace samples

// Builds Standard MIDI File bytes for tests: a header and tracks of events
// given as (delta ticks, event bytes).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace songtest {

using Bytes = std::vector<std::uint8_t>;

// Writes seven bits per byte, most significant group first, with the top bit set on all but the
// last byte: 480 becomes 0x83 0x60, and 0 still gives one byte. Values above 0x0FFFFFFF would need
// a fifth byte, more than the format allows.
inline Bytes Vlq(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

// Appends the low `bytes` bytes of value, highest first; 480 in two bytes is 0x01 0xE0. Higher
// bits are dropped silently.
inline void Be(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct Event {
    std::uint32_t delta;
    Bytes bytes;
};

// The channel is ORed into the status byte unmasked, so it must be 0 to 15.
inline Event NoteOn(std::uint32_t delta, std::uint8_t note, std::uint8_t channel = 0) {
    return {delta, {static_cast<std::uint8_t>(0x90 | channel), note, 100}};
}
inline Event NoteOff(std::uint32_t delta, std::uint8_t note, std::uint8_t channel = 0) {
    return {delta, {static_cast<std::uint8_t>(0x80 | channel), note, 0}};
}
// The tempo has 24 bits: 500000, which is 120 bpm, is stored as 07 A1 20.
inline Event Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
    return {delta,
            {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsPerQuarter >> 16),
             static_cast<std::uint8_t>(microsPerQuarter >> 8),
             static_cast<std::uint8_t>(microsPerQuarter)}};
}

// One track chunk; an end-of-track event is added.
inline Bytes Track(const std::vector<Event>& events) {
    Bytes body;
    for (const Event& e : events) {
        const Bytes d = Vlq(e.delta);
        body.insert(body.end(), d.begin(), d.end());
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes out{'M', 'T', 'r', 'k'};
    // The length counts the end-of-track event but not the eight header bytes.
    Be(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One track makes a format 0 file, several make format 1. ticksPerQuarter must stay below 0x8000,
// because the top bit selects SMPTE timing.
inline Bytes Song(int ticksPerQuarter, const std::vector<Bytes>& tracks) {
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    Be(out, tracks.size() > 1 ? 1 : 0, 2);
    Be(out, static_cast<std::uint32_t>(tracks.size()), 2);
    Be(out, static_cast<std::uint32_t>(ticksPerQuarter), 2);
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

}  // namespace songtest

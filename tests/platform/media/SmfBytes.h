// Builds the bytes of Standard MIDI Files by hand for the reader's tests:
// chunks, headers and variable-length quantities, nothing checked, so tests
// can also build broken files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace smftest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Be(std::uint64_t value, int count) {
    Bytes out;
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

// A variable-length quantity in its shortest form.
inline Bytes Vlq(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

inline Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes out(id.begin(), id.end());
    return Cat({out, Be(static_cast<std::uint32_t>(body.size()), 4), body});
}

inline Bytes Header(int format, int tracks, int division) {
    return Chunk("MThd", Cat({Be(format, 2), Be(tracks, 2), Be(division, 2)}));
}

inline Bytes Track(const Bytes& events) {
    return Chunk("MTrk", events);
}

inline const Bytes END_OF_TRACK{0x00, 0xFF, 0x2F, 0x00};

inline Bytes Tempo(std::uint32_t delta, std::uint32_t micros) {
    return Cat({Vlq(delta), {0xFF, 0x51, 0x03}, Be(micros, 3)});
}

}  // namespace smftest

// One sounding note of the voice mixer: a value record, copied whole into and
// out of the mixer's table. Its sample data is two channels interleaved
// (left, right, …) of 16-bit values (platform::Pcm16), owned by a sample
// bank's cache and never modified; the voice only points at it. A record whose `data` is null is a
// free slot.
#pragma once

#include <cstdint>

namespace Midi {

class IMIDI2AudioSource;

struct Voice {
    // The note's interleaved stereo samples; null for a free slot.
    const std::int16_t* data = nullptr;
    // Sample-clock value at which the voice begins.
    std::uint32_t start = 0;
    // Index of the next frame to mix; 0 means the voice has not begun.
    std::int32_t p = 0;
    // Index of the last frame to mix (frame count − 1, shortened by a fade).
    std::uint32_t nl = 0;
    // Fading out: from frame `fs` over `fl` frames.
    bool f = false;
    std::int32_t fs = 0;
    std::int32_t fl = 0;
    // String the voice belongs to (0 = lowest string).
    std::int32_t idx = 0;
    // Output frames the voice still waits, once its start is reached, before
    // it begins; they count down whether or not the clock runs. A live note
    // of a strum keeps its distance from the notes before it this way.
    std::uint32_t delay = 0;
    // The bank whose cache holds `data` (null for data of the caller's own):
    // the mixer tells by it when a bank's samples are no longer read.
    const IMIDI2AudioSource* source = nullptr;

    bool IsFree() const { return data == nullptr; }
};

}  // namespace Midi

// The output format the whole audio layer works in: 44 100 Hz, two channels,
// interleaved 32-bit float samples (left, right, left, right …), rendered in
// blocks of 256 frames unless a device asks for another size.
#pragma once

namespace platform {

struct AudioFormat {
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    static constexpr int BUFFER_FRAMES = 256;
    // The largest block the mixer renders in one piece; a longer request is
    // rendered in pieces of at most this many frames.
    static constexpr int MAX_BUFFER_FRAMES = 4096;
};

}  // namespace platform

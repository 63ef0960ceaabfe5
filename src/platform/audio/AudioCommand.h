// One request from the main thread to the audio thread about a source's
// voices, carried by value through the mixer's command queue.
#pragma once

#include <cstdint>

#include "platform/audio/AudioGroup.h"

namespace platform {

struct AudioCommand {
    enum class Kind : std::uint8_t {
        Play,         // restart the source's clip from frame `start` (ends its previous
                      // clip, resumes its paused one-shots)
        PlayOneShot,  // add an overlapping voice that ends by itself
        Pause,        // hold every voice of the source where it is
        UnPause,      // let them go on from there
        Stop,         // end every voice of the source
        SetLoop,      // change whether the source's clip loops
        Release,      // Stop, then free the source's slot for reuse
    };

    Kind kind = Kind::Stop;
    AudioGroup group = AudioGroup::Guitar;
    bool loop = false;
    std::int32_t slot = -1;
    // Play: the source's play number, echoed in what the audio thread publishes.
    std::uint32_t seq = 0;
    // Play, PlayOneShot: handed back once the voice no longer reads `data`.
    std::uint32_t ticket = 0;
    const float* data = nullptr;
    std::int64_t frames = 0;
    std::int32_t channels = 0;
    // Play: the clip's frame to start from (0 … frames; a looping clip wraps).
    std::int64_t start = 0;
    // PlayOneShot: multiplies the source's volume.
    float volumeScale = 1.0f;
};

}  // namespace platform

// Conversions from audio clips to the interleaved two-channel 16-bit arrays
// the voice mixer plays (values as platform::Pcm16 defines them).
// any thread (the clip must be Loaded to give data)
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Midi {

class Extension {
  public:
    // The clip's samples as 2 × frames values, left and right interleaved;
    // null when the clip's data is not loaded. A two-channel clip of 16-bit
    // storage hands out its own array (no copy); otherwise a new array is
    // made: float samples converted, a one-channel clip doubled onto both
    // channels, a clip of more channels cut to its first two.
    static std::shared_ptr<const std::vector<std::int16_t>> GetSamplesInStereo(
        const std::shared_ptr<platform::AudioClip>& clip);
    // 2 × left.size() values: element 2i is left[i], 2i+1 is right[i].
    // `right` must be at least as long as `left`.
    static std::vector<std::int16_t> Mono2IS(std::span<const std::int16_t> left,
                                             std::span<const std::int16_t> right);
};

}  // namespace Midi

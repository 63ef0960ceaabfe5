// Conversions from audio clips to the interleaved two-channel float arrays
// the voice mixer plays. any thread (the clip must be Loaded to give data)
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Midi {

class Extension {
  public:
    // The clip's samples as 2 × frames values, left and right interleaved;
    // empty when the clip's data is not loaded. A two-channel clip is copied
    // as it is, a one-channel clip is doubled onto both channels, and a clip
    // of more channels keeps its first two.
    static std::vector<float> GetSamplesInStereo(const std::shared_ptr<platform::AudioClip>& clip);
    // 2 × left.size() values: element 2i is left[i], 2i+1 is right[i].
    // `right` must be at least as long as `left`.
    static std::vector<float> Mono2IS(std::span<const float> left, std::span<const float> right);
};

}  // namespace Midi

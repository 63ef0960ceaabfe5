// Interleaved two-channel float samples (left, right) at one sample rate.
#pragma once

#include <cstdint>
#include <vector>

namespace samples {

struct StereoClip {
    int rate = 0;
    std::vector<float> samples;

    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

}  // namespace samples

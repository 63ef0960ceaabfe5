#include "audio/Extension.h"

#include <cstddef>
#include <cstdint>

namespace Midi {

std::vector<float> Extension::GetSamplesInStereo(const std::shared_ptr<platform::AudioClip>& clip) {
    if (!clip || !clip->isLoaded()) return {};
    const std::span<const float> data = clip->samples();
    const int channels = clip->channels();
    const auto frames = static_cast<std::size_t>(clip->frames());
    if (channels == 2) return std::vector<float>(data.begin(), data.begin() + 2 * frames);
    if (channels == 1) {
        const std::span<const float> mono = data.first(frames);
        return Mono2IS(mono, mono);
    }
    // Interleaved data of more channels: the first two of each frame.
    std::vector<float> out(2 * frames);
    const auto stride = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = data[i * stride];
        out[2 * i + 1] = data[i * stride + 1];
    }
    return out;
}

std::vector<float> Extension::Mono2IS(std::span<const float> left, std::span<const float> right) {
    std::vector<float> out(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = i < right.size() ? right[i] : 0.0f;
    }
    return out;
}

}  // namespace Midi

/*
 * Picks a path by storage and channel count: stereo 16-bit data returns at once, float data is
 * first converted into a local buffer, and the later branches read whichever array applies through
 * one span. The result is a shared pointer to const, so callers cannot write through it into a
 * clip's own array.
 */
#include "audio/Extension.h"

#include <cstddef>

#include "platform/audio/Pcm16.h"

namespace Midi {

std::shared_ptr<const std::vector<std::int16_t>> Extension::GetSamplesInStereo(
    const std::shared_ptr<platform::AudioClip>& clip) {
    if (!clip || !clip->isLoaded()) return nullptr;
    const int channels = clip->channels();
    const auto frames = static_cast<std::size_t>(clip->frames());
    if (channels == 2 && clip->storage() == platform::AudioClip::Storage::Pcm16)
        return clip->sharedSamples16();
    // The clip's samples as 16-bit values, whatever its storage.
    std::vector<std::int16_t> converted;
    std::span<const std::int16_t> data = clip->samples16();
    if (clip->storage() == platform::AudioClip::Storage::Float) {
        const std::span<const float> floats = clip->samples();
        converted.resize(floats.size());
        platform::Pcm16::FromFloat(floats.data(), converted.data(), floats.size());
        if (channels == 2)
            return std::make_shared<const std::vector<std::int16_t>>(std::move(converted));
        // The span now points into converted, which must stay alive and unresized until the copies
        // below are done.
        data = converted;
    }
    if (channels == 1) {
        const std::span<const std::int16_t> mono = data.first(frames);
        return std::make_shared<const std::vector<std::int16_t>>(Mono2IS(mono, mono));
    }
    // Interleaved data of more channels: the first two of each frame.
    std::vector<std::int16_t> out(2 * frames);
    // With 3 channels, frame 2 reads data[6] and data[7] into out[4] and out[5]; data[8] is
    // skipped.
    const auto stride = static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = data[i * stride];
        out[2 * i + 1] = data[i * stride + 1];
    }
    return std::make_shared<const std::vector<std::int16_t>>(std::move(out));
}

std::vector<std::int16_t> Extension::Mono2IS(std::span<const std::int16_t> left,
                                             std::span<const std::int16_t> right) {
    std::vector<std::int16_t> out(2 * left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        // A right side shorter than left is filled with zeros rather than read past its end.
        out[2 * i + 1] = i < right.size() ? right[i] : std::int16_t{0};
    }
    return out;
}

}  // namespace Midi

/*
 * Computes peak, RMS, loudest-window and onset values from interleaved samples, where frame i
 * occupies indices 2i and 2i + 1. The measurements work on linear amplitudes and convert through
 * ToDb, whose lower bound keeps silence a finite number that callers can add to and compare.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace samples {

double Loudness::ToDb(double amplitude) {
    // Zero has no logarithm, so it maps to the floor directly. An amplitude of 0.5 gives about
    // -6.02 dB.
    return amplitude > 0.0 ? std::max(20.0 * std::log10(amplitude), SILENCE_DB) : SILENCE_DB;
}

double Loudness::FromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

double Loudness::PeakDb(const StereoClip& clip) {
    float peak = 0.0F;
    for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
    return ToDb(peak);
}

double Loudness::RmsDb(const StereoClip& clip, std::int64_t begin, std::int64_t end) {
    begin = std::clamp<std::int64_t>(begin, 0, clip.frames());
    // Clamping against the already clamped begin turns a reversed or out-of-range request into an
    // empty one, and the mean below divides by the frames really present.
    end = std::clamp<std::int64_t>(end, begin, clip.frames());
    if (end == begin) return SILENCE_DB;
    double sum = 0.0;
    for (std::int64_t i = 2 * begin; i < 2 * end; ++i) {
        const double s = clip.samples[static_cast<std::size_t>(i)];
        sum += s * s;
    }
    return ToDb(std::sqrt(sum / static_cast<double>(2 * (end - begin))));
}

double Loudness::LoudestWindowDb(const StereoClip& clip, double windowSeconds) {
    const std::int64_t frames = clip.frames();
    // 0.05 s at 44100 Hz is 2205 frames. The upper bound is at least 1 because std::clamp needs
    // ordered bounds even for an empty clip.
    const std::int64_t window = std::clamp<std::int64_t>(std::llround(windowSeconds * clip.rate), 1,
                                                         std::max<std::int64_t>(frames, 1));
    if (frames == 0) return SILENCE_DB;
    // Running sum of squares over the window; recomputed from scratch now
    // and then so rounding cannot build up over a long clip.
    const auto energy = [&](std::int64_t frame) {
        const double l = clip.samples[static_cast<std::size_t>(2 * frame)];
        const double r = clip.samples[static_cast<std::size_t>(2 * frame + 1)];
        return l * l + r * r;
    };
    double sum = 0.0;
    for (std::int64_t i = 0; i < window; ++i) sum += energy(i);
    double best = sum;
    for (std::int64_t start = 1; start + window <= frames; ++start) {
        if (start % 65536 == 0) {
            sum = 0.0;
            for (std::int64_t i = start; i < start + window; ++i) sum += energy(i);
        } else {
            // Adds the frame entering the window and drops the one leaving: with a window of 3,
            // start 1 adds frame 3 and removes frame 0.
            sum += energy(start + window - 1) - energy(start - 1);
        }
        best = std::max(best, sum);
    }
    return ToDb(std::sqrt(std::max(best, 0.0) / static_cast<double>(2 * window)));
}

std::int64_t Loudness::OnsetFrame(const StereoClip& clip, double relativeDb) {
    const double peakDb = PeakDb(clip);
    if (peakDb <= SILENCE_DB) return 0;
    // A peak of -6 dB with relativeDb -50 gives a threshold of -56 dB, about 0.0016. Either
    // channel can reach it; sample index 7 is frame 3.
    const auto threshold = static_cast<float>(FromDb(peakDb + relativeDb));
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        if (std::fabs(clip.samples[i]) >= threshold) return static_cast<std::int64_t>(i / 2);
    }
    return 0;
}

}  // namespace samples

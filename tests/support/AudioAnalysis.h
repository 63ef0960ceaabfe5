// Looking at rendered sound in tests: a WAV file's left channel, note
// frequencies, the magnitude of one frequency over a stretch of samples, and
// the frequency of a tone from its zero crossings.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <vector>

namespace testutil {

struct LeftChannel {
    std::vector<float> samples;
    int rate = 0;
};

// The first channel of a sound file; empty (and a test failure) when it
// cannot be read.
inline LeftChannel ReadLeftChannel(const std::filesystem::path& file) {
    LeftChannel out;
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    EXPECT_NE(sf, nullptr) << file << ": " << sf_strerror(nullptr);
    if (sf == nullptr) return out;
    std::vector<float> data(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(sf, data.data(), info.frames);
    sf_close(sf);
    out.rate = info.samplerate;
    for (std::size_t i = 0; i < data.size(); i += static_cast<std::size_t>(info.channels))
        out.samples.push_back(data[i]);
    return out;
}

// The frequency of a MIDI note (fractions for notes between).
inline double NoteHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Magnitude of `frequency` over samples [from, from + n) (cut at the end),
// Hann-windowed, per sample.
inline double Magnitude(const std::vector<float>& samples, int rate, std::size_t from,
                        std::size_t n, double frequency) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n && from + i < samples.size(); ++i) {
        const double at = static_cast<double>(i);
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * at / static_cast<double>(n - 1));
        const double phase = 2 * std::numbers::pi * frequency * at / rate;
        const double x = samples[from + i] * w;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
    }
    return std::hypot(re, im) / static_cast<double>(n);
}

// Frequency of a tone from its upward zero crossings in samples [from, to);
// 0 without two crossings.
inline double ZeroCrossingHz(const std::vector<float>& x, int rate, int from, int to) {
    int first = -1, last = -1, crossings = 0;
    for (int i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    if (crossings == 0) return 0.0;
    return crossings * static_cast<double>(rate) / (last - first);
}

}  // namespace testutil

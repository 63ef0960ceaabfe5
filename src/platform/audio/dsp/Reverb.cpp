#include "platform/audio/dsp/Reverb.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr int COMBS = 8;
constexpr int ALLPASSES = 4;
// Delays in frames at 44.1 kHz; odd channels use slightly longer lines so the
// two sides decorrelate.
constexpr int COMB_DELAYS[COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_DELAYS[ALLPASSES] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float ALLPASS_FEEDBACK = 0.5f;
constexpr float DAMP = 0.2f;          // one-pole lowpass inside each comb
constexpr float INPUT_GAIN = 0.015f;  // keeps the sum of eight combs in range
constexpr float WET_LEVEL = 1.0f;
constexpr float FULL_WET_DECAY = 0.5f;  // the wet level ramps in up to this decay
constexpr float MAX_DECAY = 20.0f;
// Added and taken away again to flush values that would turn denormal.
constexpr float ANTI_DENORMAL = 1e-18f;

inline float Flush(float v) {
    v += ANTI_DENORMAL;
    v -= ANTI_DENORMAL;
    return v;
}

struct Comb {
    std::vector<float> line;
    int length = 0;
    int index = 0;
    float store = 0.0f;
    float feedback = 0.0f;

    float Tick(float input, float feedbackNow) {
        float out = line[index];
        store = Flush(out * (1.0f - DAMP) + store * DAMP);
        line[index] = Flush(input + store * feedbackNow);
        if (++index == length) index = 0;
        return out;
    }
};

struct Allpass {
    std::vector<float> line;
    int length = 0;
    int index = 0;

    float Tick(float input) {
        float delayed = line[index];
        line[index] = Flush(input + delayed * ALLPASS_FEEDBACK);
        if (++index == length) index = 0;
        return delayed - input;
    }
};

struct Channel {
    Comb combs[COMBS];
    Allpass allpasses[ALLPASSES];
};

}  // namespace

struct Reverb::Impl {
    int sampleRate;
    int channels;
    std::atomic<float> decay{0.0f};
    std::vector<Channel> lines;
    bool running = false;  // audio thread: the network holds a tail
    float wet = 0.0f;      // audio thread: wet level reached at the end of the last block

    Impl(int rate, int ch) : sampleRate(std::max(8000, rate)), channels(std::max(1, ch)) {
        double scale = sampleRate / 44100.0;
        lines.resize(channels);
        for (int c = 0; c < channels; ++c) {
            int spread = (c % 2) ? STEREO_SPREAD : 0;
            for (int i = 0; i < COMBS; ++i) {
                Comb& comb = lines[c].combs[i];
                comb.length = std::max(1, static_cast<int>((COMB_DELAYS[i] + spread) * scale));
                comb.line.assign(comb.length, 0.0f);
            }
            for (int i = 0; i < ALLPASSES; ++i) {
                Allpass& ap = lines[c].allpasses[i];
                ap.length = std::max(1, static_cast<int>((ALLPASS_DELAYS[i] + spread) * scale));
                ap.line.assign(ap.length, 0.0f);
            }
        }
    }

    // g = 10^(-3 d / (T60 fs)): the loop gain that falls 60 dB in T60 seconds.
    float FeedbackFor(int delay, float seconds) const {
        if (seconds <= 0.0f) return 0.0f;
        return static_cast<float>(
            std::pow(10.0, -3.0 * delay / (static_cast<double>(seconds) * sampleRate)));
    }

    void Clear() {
        for (Channel& ch : lines) {
            for (Comb& comb : ch.combs) {
                std::fill(comb.line.begin(), comb.line.end(), 0.0f);
                comb.store = 0.0f;
                comb.feedback = 0.0f;
                comb.index = 0;
            }
            for (Allpass& ap : ch.allpasses) {
                std::fill(ap.line.begin(), ap.line.end(), 0.0f);
                ap.index = 0;
            }
        }
    }

    void Process(float* interleaved, int frames) {
        float seconds = decay.load(std::memory_order_relaxed);
        if (!running && seconds <= 0.0f) return;  // dry: untouched
        running = true;

        // Every control moves in a straight line across the block.
        float targetWet = WET_LEVEL * std::min(1.0f, seconds / FULL_WET_DECAY);
        float invFrames = 1.0f / static_cast<float>(frames);
        float wetStep = (targetWet - wet) * invFrames;
        float combTarget[COMBS];
        float combStep[COMBS];
        for (int i = 0; i < COMBS; ++i) {
            // Channels share the ramp; the per-line difference in delay is small.
            const Comb& comb = lines[0].combs[i];
            combTarget[i] = FeedbackFor(comb.length, seconds);
            combStep[i] = (combTarget[i] - comb.feedback) * invFrames;
        }

        for (int f = 0; f < frames; ++f) {
            float* frame = interleaved + static_cast<std::ptrdiff_t>(f) * channels;
            float mono = 0.0f;
            for (int c = 0; c < channels; ++c) mono += std::isfinite(frame[c]) ? frame[c] : 0.0f;
            float input = mono * INPUT_GAIN;
            float wetNow = wet + wetStep * static_cast<float>(f + 1);
            for (int c = 0; c < channels; ++c) {
                Channel& ch = lines[c];
                float acc = 0.0f;
                for (int i = 0; i < COMBS; ++i) {
                    Comb& comb = ch.combs[i];
                    acc +=
                        comb.Tick(input, comb.feedback + combStep[i] * static_cast<float>(f + 1));
                }
                for (Allpass& ap : ch.allpasses) acc = ap.Tick(acc);
                frame[c] += acc * wetNow;
            }
        }
        wet = targetWet;
        for (Channel& ch : lines) {
            for (int i = 0; i < COMBS; ++i) ch.combs[i].feedback = combTarget[i];
        }
        if (seconds <= 0.0f) {
            // Faded out over this block: start from silence next time.
            Clear();
            wet = 0.0f;
            running = false;
        }
    }
};

Reverb::Reverb(int sampleRate, int channels)
    : _impl(std::make_unique<Impl>(sampleRate, channels)) {}

Reverb::~Reverb() = default;

void Reverb::SetDecay(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    _impl->decay.store(std::min(seconds, MAX_DECAY), std::memory_order_relaxed);
}

float Reverb::Decay() const {
    return _impl->decay.load(std::memory_order_relaxed);
}

void Reverb::Process(float* interleaved, int frames) noexcept {
    if (!interleaved || frames <= 0) return;
    _impl->Process(interleaved, frames);
}

}  // namespace platform

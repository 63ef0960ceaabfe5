#include "platform/audio/dsp/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

using RubberBand::RubberBandStretcher;

// The faster engine with short windows adds the least delay in a fixed-size
// callback; high consistency keeps ratio changes smooth and, unlike the
// default pitch method, reconfigures nothing that allocates when the ratio
// moves. No worker threads: everything runs inside Process.
constexpr RubberBandStretcher::Options OPTIONS =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionPitchHighConsistency |
    RubberBandStretcher::OptionThreadingNever;

// Below an octave down the faster engine rebuilds its analysis buffers on
// every ratio change (a heap allocation each time), so the range stops there.
constexpr float MIN_RATIO = 0.5f;
constexpr float MAX_RATIO = 4.0f;

// Ratios that grow the resampler's per-ratio tables to their largest sizes:
// the highest ratio has the longest filter, ratios just off simple fractions
// the most filter phases (the approximating fraction has the largest
// denominator). Each pair is used twice because the resampler alternates two
// such tables. After this warm-up no ratio in range allocates.
constexpr double WARM_RATIOS[] = {4.0, 3.999, 0.999999, 0.750001, 4.0, 3.999, 0.999999, 0.750001};

constexpr int RING_FRAMES = 16384;  // power of two
constexpr int RING_MASK = RING_FRAMES - 1;
constexpr int SCRATCH_FRAMES = 4096;
constexpr int FADE_FRAMES = 512;  // dry/wet crossfade on entering and leaving bypass
constexpr int JUMP_FADE = 128;    // crossfade when the read head has to step back
constexpr int UNDERRUN_MARGIN = 256;
constexpr int MAX_PROCESS = 4096;  // largest block handed to the stretcher at once

}  // namespace

struct PitchShifter::Impl {
    int sampleRate;
    int channels;
    int maxFrames;
    std::unique_ptr<RubberBandStretcher> stretcher;

    std::atomic<float> ratio{1.0f};
    std::atomic<int> latency{0};

    // audio thread state
    bool running = false;
    double applied = 1.0;
    int fadePos = 0;  // 0 = all dry, FADE_FRAMES = all wet
    int holdDry = 0;  // frames of dry output left before the fade-in starts
    long skip = 0;    // stretcher output still to discard after a reset
    int64_t writePos = 0;
    int64_t readPos = 0;
    int64_t fedFrames = 0;
    int primeFrames = 0;

    std::vector<std::vector<float>> in;       // de-interleaved input, maxFrames each
    std::vector<std::vector<float>> scratch;  // retrieved output, SCRATCH_FRAMES each
    std::vector<std::vector<float>> ring;     // output ring, RING_FRAMES each
    std::vector<float> zeros;                 // MAX_PROCESS frames of silence
    std::vector<const float*> inPtrs;
    std::vector<float*> scratchPtrs;
    float fadeGain[FADE_FRAMES + 1];

    Impl(int rate, int ch, int max)
        : sampleRate(std::max(8000, rate)), channels(std::max(1, ch)), maxFrames(std::max(1, max)) {
        stretcher = std::make_unique<RubberBandStretcher>(sampleRate, channels, OPTIONS, 1.0, 1.0);
        stretcher->setMaxProcessSize(MAX_PROCESS);
        in.assign(channels, std::vector<float>(maxFrames, 0.0f));
        scratch.assign(channels, std::vector<float>(SCRATCH_FRAMES, 0.0f));
        ring.assign(channels, std::vector<float>(RING_FRAMES, 0.0f));
        zeros.assign(MAX_PROCESS, 0.0f);
        inPtrs.resize(channels);
        scratchPtrs.resize(channels);
        for (int c = 0; c < channels; ++c) scratchPtrs[c] = scratch[c].data();
        for (int i = 0; i <= FADE_FRAMES; ++i) {
            fadeGain[i] = static_cast<float>(std::sin(0.5 * M_PI * i / FADE_FRAMES));
        }
        fadeGain[FADE_FRAMES] = 1.0f;
        WarmUp();
    }

    void WarmUp() {
        for (double r : WARM_RATIOS) {
            stretcher->setPitchScale(r);
            for (int done = 0; done < 2048; done += 256) FeedSilence(256);
        }
        stretcher->reset();
        stretcher->setPitchScale(1.0);
    }

    // Hands `frames` of silence to the stretcher, discarding what comes out.
    void FeedSilence(int frames) {
        for (int c = 0; c < channels; ++c) inPtrs[c] = zeros.data();
        while (frames > 0) {
            int n = std::min(frames, MAX_PROCESS);
            stretcher->process(inPtrs.data(), n, false);
            frames -= n;
            int avail;
            while ((avail = stretcher->available()) > 0) {
                stretcher->retrieve(scratchPtrs.data(), std::min(avail, SCRATCH_FRAMES));
            }
        }
    }

    // A rough upper bound of how far the aligned output trails the input at
    // this ratio with any block size (measured: the stretcher's start delay
    // plus about 470-830 frames, more for downward shifts).
    int InitialLatency() const {
        double r = applied;
        int extra = 640 + (r < 1.0 ? static_cast<int>(400.0 * (1.0 / r - 1.0)) : 0);
        return static_cast<int>(stretcher->getStartDelay()) + extra;
    }

    void Activate(float r) {
        stretcher->reset();
        applied = r;
        stretcher->setPitchScale(applied);
        long pad = static_cast<long>(stretcher->getPreferredStartPad());
        skip = static_cast<long>(stretcher->getStartDelay());
        primeFrames = InitialLatency();
        writePos = 0;
        readPos = 0;
        fedFrames = 0;
        for (auto& channelRing : ring) std::fill(channelRing.begin(), channelRing.end(), 0.0f);
        writePos = primeFrames;
        for (int c = 0; c < channels; ++c) inPtrs[c] = zeros.data();
        while (pad > 0) {
            int n = static_cast<int>(std::min<long>(pad, MAX_PROCESS));
            stretcher->process(inPtrs.data(), n, false);
            pad -= n;
            Drain();
        }
        running = true;
        fadePos = 0;
        holdDry = primeFrames;
    }

    // Moves everything the stretcher has ready into the ring, dropping the
    // start delay after a reset.
    void Drain() {
        int avail;
        while ((avail = stretcher->available()) > 0) {
            int got = static_cast<int>(
                stretcher->retrieve(scratchPtrs.data(), std::min(avail, SCRATCH_FRAMES)));
            if (got <= 0) break;
            int from = 0;
            if (skip > 0) {
                from = static_cast<int>(std::min<long>(skip, got));
                skip -= from;
            }
            int n = got - from;
            if (writePos + n - readPos > RING_FRAMES - maxFrames) {
                // Never expected: keep the newest audio rather than overwrite unread frames.
                readPos = writePos + n - (RING_FRAMES - maxFrames);
            }
            for (int c = 0; c < channels; ++c) {
                const float* src = scratch[c].data() + from;
                float* dst = ring[c].data();
                for (int i = 0; i < n; ++i) dst[(writePos + i) & RING_MASK] = src[i];
            }
            writePos += n;
        }
    }

    void ProcessPiece(float* interleaved, int frames) {
        float r = ratio.load(std::memory_order_relaxed);
        bool wantActive = r != 1.0f;
        if (!running) {
            if (!wantActive) return;
            Activate(r);
        } else if (wantActive && r != applied) {
            applied = r;
            stretcher->setPitchScale(applied);
        }
        if (!wantActive) holdDry = 0;

        for (int c = 0; c < channels; ++c) {
            float* dst = in[c].data();
            for (int i = 0; i < frames; ++i) {
                float v = interleaved[i * channels + c];
                // A non-finite sample would poison the stretcher for good.
                dst[i] = std::isfinite(v) ? v : 0.0f;
            }
        }
        for (int offset = 0; offset < frames;) {
            int n =
                std::min<int>(frames - offset,
                              std::max<int>(1, static_cast<int>(stretcher->getSamplesRequired())));
            n = std::min(n, MAX_PROCESS);
            for (int c = 0; c < channels; ++c) inPtrs[c] = in[c].data() + offset;
            stretcher->process(inPtrs.data(), n, false);
            offset += n;
            Drain();
        }

        // Not enough output yet (the stretcher fell further behind than
        // expected, e.g. after a ratio change): step the read head back and
        // replay, crossfading, rather than leave a hole.
        int64_t level = writePos - readPos;
        int64_t jumpFrom = -1;
        int jumpFade = 0;
        if (level < frames) {
            int64_t back = frames - level + UNDERRUN_MARGIN;
            jumpFade = static_cast<int>(std::min<int64_t>(JUMP_FADE, level));
            jumpFrom = readPos;
            readPos -= back;
        }

        int target = wantActive ? FADE_FRAMES : 0;
        for (int i = 0; i < frames; ++i) {
            int64_t pos = readPos + i;
            for (int c = 0; c < channels; ++c) {
                float wet = ring[c][pos & RING_MASK];
                if (i < jumpFade) {
                    float a = static_cast<float>(i + 1) / static_cast<float>(jumpFade + 1);
                    wet = wet * a + ring[c][(jumpFrom + i) & RING_MASK] * (1.0f - a);
                }
                float& sample = interleaved[i * channels + c];
                if (holdDry > 0) continue;  // dry passes while the first output arrives
                if (fadePos == FADE_FRAMES) {
                    sample = wet;
                } else {
                    sample = sample * fadeGain[FADE_FRAMES - fadePos] + wet * fadeGain[fadePos];
                }
            }
            if (holdDry > 0) {
                --holdDry;
            } else if (fadePos < target) {
                ++fadePos;
            } else if (fadePos > target) {
                --fadePos;
            }
        }
        readPos += frames;
        fedFrames += frames;
        if (!wantActive && fadePos == 0) {
            running = false;
            latency.store(0, std::memory_order_relaxed);
        } else {
            // Output frame `readPos` of the ring is aligned input frame readPos - prime.
            latency.store(static_cast<int>(fedFrames - (readPos - primeFrames)),
                          std::memory_order_relaxed);
        }
    }
};

PitchShifter::PitchShifter(int sampleRate, int channels, int maxFrames)
    : _impl(std::make_unique<Impl>(sampleRate, channels, maxFrames)) {}

PitchShifter::~PitchShifter() = default;

void PitchShifter::SetRatio(float ratio) {
    if (!std::isfinite(ratio)) return;
    _impl->ratio.store(std::clamp(ratio, MIN_RATIO, MAX_RATIO), std::memory_order_relaxed);
}

float PitchShifter::Ratio() const {
    return _impl->ratio.load(std::memory_order_relaxed);
}

void PitchShifter::Process(float* interleaved, int frames) noexcept {
    if (!interleaved || frames <= 0) return;
    while (frames > 0) {
        int n = std::min(frames, _impl->maxFrames);
        _impl->ProcessPiece(interleaved, n);
        interleaved += static_cast<std::ptrdiff_t>(n) * _impl->channels;
        frames -= n;
    }
}

int PitchShifter::LatencyFrames() const {
    return _impl->latency.load(std::memory_order_relaxed);
}

}  // namespace platform

#include "platform/audio/dsp/PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include "platform/audio/dsp/StreamResampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

using RubberBand::RubberBandStretcher;

// The stretcher only changes the duration (by the pitch ratio); our own
// resampler then reads its output at the ratio's speed, which restores the
// duration and moves the pitch. The faster engine with short windows adds
// the least delay in a fixed-size callback. Left at a pitch scale of 1 the
// stretcher builds no resampler of its own, which was the costliest part of
// it. No worker threads: everything runs inside Process.
constexpr RubberBandStretcher::Options OPTIONS =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionThreadingNever;

// Below an octave down the stretcher rebuilds its analysis buffers on every
// ratio change (a heap allocation each time), so the range stops there.
constexpr float MIN_RATIO = 0.5f;
constexpr float MAX_RATIO = 4.0f;
static_assert(MAX_RATIO <= StreamResampler::MAX_SPEED);

// Time ratios that grow the stretcher's buffers to their largest sizes (the
// extremes of the range); after this warm-up no ratio in range allocates.
constexpr double WARM_RATIOS[] = {4.0, 0.5, 4.0, 0.5};

constexpr int RING_FRAMES = 16384;  // power of two
constexpr int RING_MASK = RING_FRAMES - 1;
constexpr int SCRATCH_FRAMES = 4096;
constexpr int FADE_FRAMES = 512;  // dry/wet crossfade on entering and leaving bypass
constexpr int JUMP_FADE = 128;    // crossfade when the read head has to step back
constexpr int UNDERRUN_MARGIN = 256;
constexpr int PRIME_MARGIN = 24;  // frames of slack beyond the measured need
constexpr int HIGH_RATIO_MARGIN = 64;
constexpr int MAX_PROCESS = 4096;  // largest block handed to the stretcher at once

}  // namespace

struct PitchShifter::Impl {
    int sampleRate;
    int channels;
    int maxFrames;
    std::unique_ptr<RubberBandStretcher> stretcher;
    StreamResampler resampler;

    std::atomic<float> ratio{1.0f};
    std::atomic<int> latency{0};

    // audio thread state
    bool running = false;
    double applied = 1.0;
    int fadePos = 0;        // 0 = all dry, FADE_FRAMES = all wet
    int holdDry = 0;        // frames of dry output left before the fade-in starts
    bool starting = false;  // no wet output heard since activation
    long skip = 0;          // stretcher output still to discard after a reset
    int64_t writePos = 0;
    int64_t readPos = 0;
    int64_t fedFrames = 0;
    int primeFrames = 0;

    std::vector<std::vector<float>> in;         // de-interleaved input, maxFrames each
    std::vector<std::vector<float>> scratch;    // retrieved output, SCRATCH_FRAMES each
    std::vector<std::vector<float>> resampled;  // resampler output, SCRATCH_FRAMES each
    std::vector<std::vector<float>> ring;       // output ring, RING_FRAMES each
    std::vector<float> zeros;                   // MAX_PROCESS frames of silence
    std::vector<const float*> inPtrs;
    std::vector<float*> scratchPtrs;
    std::vector<const float*> pushPtrs;
    std::vector<float*> resampledPtrs;
    float fadeGain[FADE_FRAMES + 1];

    Impl(int rate, int ch, int max)
        : sampleRate(std::max(8000, rate)),
          channels(std::max(1, ch)),
          maxFrames(std::max(1, max)),
          resampler(channels, 2 * SCRATCH_FRAMES) {
        stretcher = std::make_unique<RubberBandStretcher>(sampleRate, channels, OPTIONS, 1.0, 1.0);
        stretcher->setMaxProcessSize(MAX_PROCESS);
        in.assign(channels, std::vector<float>(maxFrames, 0.0f));
        scratch.assign(channels, std::vector<float>(SCRATCH_FRAMES, 0.0f));
        ring.assign(channels, std::vector<float>(RING_FRAMES, 0.0f));
        zeros.assign(MAX_PROCESS, 0.0f);
        inPtrs.resize(channels);
        resampled.assign(channels, std::vector<float>(SCRATCH_FRAMES, 0.0f));
        scratchPtrs.resize(channels);
        pushPtrs.resize(channels);
        resampledPtrs.resize(channels);
        for (int c = 0; c < channels; ++c) {
            scratchPtrs[c] = scratch[c].data();
            resampledPtrs[c] = resampled[c].data();
        }
        for (int i = 0; i <= FADE_FRAMES; ++i) {
            fadeGain[i] = static_cast<float>(std::sin(0.5 * M_PI * i / FADE_FRAMES));
        }
        fadeGain[FADE_FRAMES] = 1.0f;
        WarmUp();
    }

    void WarmUp() {
        for (double r : WARM_RATIOS) {
            stretcher->setTimeRatio(r);
            for (int done = 0; done < 4096; done += 256) FeedSilence(256);
        }
        stretcher->reset();
        stretcher->setTimeRatio(1.0);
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

    // An upper bound of how far the aligned output trails the input at this
    // ratio with any block size: the stretcher's start delay and what it holds
    // back to complete its overlapping windows (measured), the resampler's
    // look-ahead, and a margin. All but the last are in stretched frames,
    // which the resampler reads `applied` at a time.
    // Measured at 44.1 kHz, where the start delay is 512; the window, and
    // with it most of this, scales with the rate (checked at 22.05-96 kHz).
    int InitialLatency() const {
        double r = applied;
        double startDelay = static_cast<double>(stretcher->getStartDelay());
        double scale = startDelay / 512.0;
        double held = r < 1.0 ? (255.0 + 260.0 * r) * scale
                              : (230.0 + 330.0 * r) * scale + 175.0 * (r - 1.0) * (scale - 1.0);
        double stretched = startDelay + held + StreamResampler::Lookahead(r) + 1.0;
        // Above a fifth up the first output after a start comes in larger
        // lumps than later on, which needs a little more.
        double margin = PRIME_MARGIN + HIGH_RATIO_MARGIN * std::clamp((r - 1.5) / 0.5, 0.0, 1.0);
        return static_cast<int>(stretched / r + margin);
    }

    void Activate(float r) {
        stretcher->reset();
        applied = r;
        stretcher->setTimeRatio(applied);
        resampler.Reset();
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
        starting = true;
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
            for (int c = 0; c < channels; ++c) pushPtrs[c] = scratch[c].data() + from;
            Resample(got - from);
        }
    }

    // Pushes `frames` stretched frames (at pushPtrs) through the resampler
    // and appends what it can produce to the ring.
    void Resample(int frames) {
        while (true) {
            int pushed = resampler.Push(pushPtrs.data(), frames);
            for (int c = 0; c < channels; ++c) pushPtrs[c] += pushed;
            frames -= pushed;
            int n;
            while ((n = resampler.Pull(resampledPtrs.data(), SCRATCH_FRAMES, applied)) > 0) {
                WriteRing(n);
            }
            if (frames == 0 || pushed == 0) break;
        }
    }

    void WriteRing(int n) {
        if (writePos + n - readPos > RING_FRAMES - maxFrames) {
            // Never expected: keep the newest audio rather than overwrite unread frames.
            readPos = writePos + n - (RING_FRAMES - maxFrames);
        }
        for (int c = 0; c < channels; ++c) {
            const float* src = resampled[c].data();
            float* dst = ring[c].data();
            for (int i = 0; i < n; ++i) dst[(writePos + i) & RING_MASK] = src[i];
        }
        writePos += n;
    }

    void ProcessPiece(float* interleaved, int frames) {
        float r = ratio.load(std::memory_order_relaxed);
        bool wantActive = r != 1.0f;
        if (!running) {
            if (!wantActive) return;
            Activate(r);
        } else if (wantActive && r != applied) {
            applied = r;
            stretcher->setTimeRatio(applied);
        }
        if (!wantActive) {
            holdDry = 0;
            starting = false;
        }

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
        // replay, crossfading, rather than leave a hole. While the first
        // output is awaited (at high ratios it can come a little late) the
        // dry signal is held longer instead, which keeps the delay as it is.
        int64_t level = writePos - readPos;
        int64_t jumpFrom = -1;
        int jumpFade = 0;
        if (starting) {
            if (level < frames) {
                holdDry = std::max(holdDry, frames);
            } else if (holdDry < frames) {
                starting = false;  // the wet signal begins in this block
            }
        }
        if (level < frames && holdDry < frames) {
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

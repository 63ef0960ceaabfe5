// Cost of the audio effects per 256-frame stereo buffer at 44.1 kHz, and the
// worst single buffer over a long run of the guitar chain (both shifters
// active, then the reverb), as a share of the buffer's real-time period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio/dsp/PitchShifter.h"
#include "platform/audio/dsp/Reverb.h"

namespace {

constexpr int RATE = 44100;
constexpr int FRAMES = 256;
constexpr double PERIOD_SECONDS = static_cast<double>(FRAMES) / RATE;

void Fill(std::vector<float>& buffer, long& frame) {
    for (int i = 0; i < FRAMES; ++i, ++frame) {
        const double t = static_cast<double>(frame) / RATE;
        float v = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 196.0 * t) +
                                     0.1 * std::sin(2.0 * M_PI * 587.0 * t));
        buffer[2 * i] = buffer[2 * i + 1] = v;
    }
}

void BM_PitchShifter(benchmark::State& state) {
    platform::PitchShifter shifter(RATE, 2);
    shifter.SetRatio(1.5f);
    std::vector<float> buffer(FRAMES * 2);
    long frame = 0;
    for (int i = 0; i < 200; ++i) {  // past activation
        Fill(buffer, frame);
        shifter.Process(buffer.data(), FRAMES);
    }
    for (auto _ : state) {
        Fill(buffer, frame);
        shifter.Process(buffer.data(), FRAMES);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["latency_ms"] = shifter.LatencyFrames() * 1000.0 / RATE;
}
BENCHMARK(BM_PitchShifter);

void BM_Reverb(benchmark::State& state) {
    platform::Reverb reverb(RATE, 2);
    reverb.SetDecay(2.0f);
    std::vector<float> buffer(FRAMES * 2);
    long frame = 0;
    for (auto _ : state) {
        Fill(buffer, frame);
        reverb.Process(buffer.data(), FRAMES);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_Reverb);

// 10 000 buffers through guitar shifter + reverb and the pad shifter; the
// counters give the mean and the worst buffer as % of the 5.8 ms period, the
// worst also without the first buffers (where both shifters start up).
void BM_EffectsWorstBuffer(benchmark::State& state) {
    for (auto _ : state) {
        platform::PitchShifter guitar(RATE, 2);
        platform::PitchShifter pad(RATE, 2);
        platform::Reverb reverb(RATE, 2);
        guitar.SetRatio(1.5f);
        pad.SetRatio(1.0884354f);  // a 48 kHz device's correction
        reverb.SetDecay(2.0f);
        std::vector<float> a(FRAMES * 2), b(FRAMES * 2);
        long frameA = 0, frameB = 0;
        double worst = 0.0, worstSteady = 0.0, total = 0.0;
        constexpr int BUFFERS = 10000;
        for (int i = 0; i < BUFFERS; ++i) {
            Fill(a, frameA);
            Fill(b, frameB);
            auto start = std::chrono::steady_clock::now();
            guitar.Process(a.data(), FRAMES);
            reverb.Process(a.data(), FRAMES);
            pad.Process(b.data(), FRAMES);
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            worst = std::max(worst, seconds);
            if (i >= 100) worstSteady = std::max(worstSteady, seconds);  // after activation
            benchmark::DoNotOptimize(a.data());
            benchmark::DoNotOptimize(b.data());
        }
        state.counters["mean_pct"] = 100.0 * total / BUFFERS / PERIOD_SECONDS;
        state.counters["worst_pct"] = 100.0 * worst / PERIOD_SECONDS;
        state.counters["worst_steady_pct"] = 100.0 * worstSteady / PERIOD_SECONDS;
    }
}
BENCHMARK(BM_EffectsWorstBuffer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

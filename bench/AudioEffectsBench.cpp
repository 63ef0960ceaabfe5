// Cost of the audio effects per 256-frame stereo buffer at 44.1 kHz, and the
// worst single buffer over a long run of the whole mixer with every effect
// working, as a share of the buffer's real-time period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/dsp/PitchShifter.h"
#include "platform/audio/dsp/Reverb.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

constexpr int RATE = 44100;
constexpr int FRAMES = 256;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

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

// 10 000 buffers of the whole mixer with every effect working: the Guitar
// group (a render slot playing a chord) through its shifter at 1.5 and the
// reverb at 2 s, and a looping Pad clip with a 48 kHz device's correction.
// The counters give the median, the mean and the worst buffer as % of the
// 256-frame period at the device rate (the argument): the worst in wall time
// (which on a loaded machine includes being preempted) and in the thread's
// CPU time, the latter also without the first 100 buffers (where the effects
// start up).
void BM_EffectsWorstBuffer(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const double period = static_cast<double>(FRAMES) / rate;
    platform::SceneManager::ResetRunState();
    for (auto _ : state) {
        platform::AudioMixer mixer;
        mixer.Start(rate, FRAMES);
        mixer.SetGuitarRenderer([frame = 0L](float* buffer, int frames, int channels) mutable {
            for (int i = 0; i < frames; ++i, ++frame) {
                const double t = static_cast<double>(frame) / RATE;
                buffer[i * channels] = buffer[i * channels + 1] =
                    static_cast<float>(0.3 * std::sin(2.0 * M_PI * 196.0 * t) +
                                       0.1 * std::sin(2.0 * M_PI * 587.0 * t));
            }
        });
        std::vector<float> padSamples(static_cast<std::size_t>(RATE) * 4);
        for (std::size_t f = 0; f < padSamples.size() / 2; ++f) {
            padSamples[2 * f] = padSamples[2 * f + 1] = static_cast<float>(
                0.2 * std::sin(2.0 * M_PI * 220.0 * static_cast<double>(f) / RATE));
        }
        auto* object = platform::SceneManager::Current().CreateObject("bench");
        auto* pad = object->AddComponent<platform::AudioSource>(&mixer);
        pad->SetOutputGroup(platform::AudioGroup::Pad);
        pad->SetClip(platform::AudioClip::FromSamples("pad", 2, RATE, std::move(padSamples)));
        pad->SetLoop(true);
        pad->Play();
        mixer.SetFloat("GuitarPitchShifter", 1.5f);
        mixer.SetFloat("PadPitchShifter", 48000.0f / 44100.0f);
        mixer.SetFloat("Decay", 2.0f);

        std::vector<float> out(FRAMES * 2);
        constexpr int BUFFERS = 10000;
        std::vector<double> wall, cpu;
        wall.reserve(BUFFERS);
        cpu.reserve(BUFFERS);
        for (int i = 0; i < BUFFERS; ++i) {
            const double cpuStart = ThreadSeconds();
            const auto start = std::chrono::steady_clock::now();
            mixer.Render(out.data(), FRAMES, 2);
            wall.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(ThreadSeconds() - cpuStart);
            benchmark::DoNotOptimize(out.data());
        }
        mixer.Stop();
        double total = 0.0;
        for (double t : wall) total += t;
        const auto pct = [period](double seconds) { return 100.0 * seconds / period; };
        state.counters["mean_pct"] = pct(total / BUFFERS);
        state.counters["worst_pct"] = pct(*std::max_element(wall.begin(), wall.end()));
        state.counters["worst_cpu_pct"] = pct(*std::max_element(cpu.begin(), cpu.end()));
        state.counters["worst_steady_cpu_pct"] =
            pct(*std::max_element(cpu.begin() + 100, cpu.end()));
        std::nth_element(wall.begin(), wall.begin() + BUFFERS / 2, wall.end());
        state.counters["median_pct"] = pct(wall[BUFFERS / 2]);
        platform::SceneManager::ResetRunState();
    }
}
BENCHMARK(BM_EffectsWorstBuffer)
    ->Arg(44100)
    ->Arg(48000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

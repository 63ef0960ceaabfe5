// One 256-frame audio callback with the effects at rest, two sources playing
// (Pad and Ui) and the Guitar render slot filled. Reported beside the time:
// the share of the block's real-time period (256 / 44 100 s) one render takes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace platform;

// A two-second stereo sine with the same value left and right. A whole number of hertz fits whole
// cycles into it (220 Hz makes 440), so the clip loops without a jump.
std::shared_ptr<AudioClip> Tone(const char* name, float hz) {
    constexpr int FRAMES = AudioFormat::SAMPLE_RATE * 2;
    std::vector<float> samples(static_cast<std::size_t>(FRAMES) * 2);
    for (int f = 0; f < FRAMES; ++f) {
        const float v =
            0.2f * std::sin(6.2831853f * hz * static_cast<float>(f) / AudioFormat::SAMPLE_RATE);
        samples[2 * f] = v;
        samples[2 * f + 1] = v;
    }
    return AudioClip::FromSamples(name, 2, AudioFormat::SAMPLE_RATE, std::move(samples));
}

void BM_AudioMixerRender(benchmark::State& state) {
    constexpr int FRAMES = AudioFormat::BUFFER_FRAMES;
    SceneManager::ResetRunState();
    AudioMixer mixer;
    mixer.Start(AudioFormat::SAMPLE_RATE, FRAMES);
    // The phase lives in the lambda and carries on from block to block. Taking off a full turn
    // keeps it small, so the float step of 0.05 stays precise. It writes channels 0 and 1, so it
    // needs at least two.
    mixer.SetGuitarRenderer([phase = 0.0f](float* buffer, int frames, int channels) mutable {
        for (int f = 0; f < frames; ++f) {
            buffer[f * channels] = buffer[f * channels + 1] = 0.1f * std::sin(phase);
            phase += 0.05f;
            if (phase > 6.2831853f) phase -= 6.2831853f;
        }
    });
    GameObject* object = SceneManager::Current().CreateObject("bench");
    auto* pad = object->AddComponent<AudioSource>(&mixer);
    auto* ui = object->AddComponent<AudioSource>(&mixer);
    pad->SetOutputGroup(AudioGroup::Pad);
    ui->SetOutputGroup(AudioGroup::Ui);
    pad->SetClip(Tone("pad", 220.0f));
    ui->SetClip(Tone("ui", 880.0f));
    for (AudioSource* s : {pad, ui}) {
        s->SetLoop(true);
        s->Play();
    }
    std::vector<float> out(static_cast<std::size_t>(FRAMES) * 2);
    // One render outside the timing, so the cost of the first block is not counted.
    mixer.Render(out.data(), FRAMES, 2);

    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mixer.Render(out.data(), FRAMES, 2);
        // The sum covers Render alone, without the two optimisation barriers that follow.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // 256 frames at 44 100 Hz last about 5.8 ms, so a render of 58 µs would report 1 %.
    const double period = static_cast<double>(FRAMES) / AudioFormat::SAMPLE_RATE;
    const double perRender =
        state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
    state.counters["realtime_%"] = 100.0 * perRender / period;
    state.counters["misses"] = static_cast<double>(mixer.MissCount());

    mixer.Stop();
    // The sources were given the address of the local mixer, so the scene is reset while the mixer
    // still exists.
    SceneManager::ResetRunState();
}
BENCHMARK(BM_AudioMixerRender);

}  // namespace

// Recording: what the capture adds to the audio callback, and converting a
// 30 s recording to MP3 beside LAME's own command line on the same file.
//
//   taskset -c 3 build/bench/fretline_bench --benchmark_filter=Recording
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDataDir.h"
#include "audio/tools/AudioFileWriter.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "recording/Recorder.h"
#include "recording/Save2Wav.h"
#include "recording/Wav2Mp3.h"

namespace {

constexpr int RATE = 44100;
constexpr std::size_t FRAMES = 512;
// The audio period of one buffer: 512 frames at 44.1 kHz, 11.6 ms.
constexpr double PERIOD_SECONDS = static_cast<double>(FRAMES) / RATE;

// A tone in noise, as hard for the encoder as a full mix.
std::vector<float> Music(std::size_t frames) {
    std::vector<float> samples(2 * frames);
    std::uint32_t noise = 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const float hiss = static_cast<float>(noise >> 16) / 65536.0f - 0.5f;
        samples[i] = 0.4f * std::sin(static_cast<float>(i / 2) * 0.0627f) + 0.4f * hiss;
    }
    return samples;
}

// The recorder's capture of one 512-frame stereo buffer, as the mixer's tap
// calls it on the audio thread while a recording runs (the switch, the
// count, the length test and the hand-over to the WAV writer's ring);
// "period_%" is its share of the buffer's period (printed with SI prefixes:
// 637u is 0.000637 %). The recording is restarted (untimed) before the ring
// could fill, so every buffer is taken.
void BM_RecordingCaptureBuffer(benchmark::State& state) {
    bench::TempDataDir dir;
    platform::ResetEngineRunState();
    platform::AudioMixer mixer;
    mixer.Start(RATE, static_cast<int>(FRAMES));
    platform::GameObject* object = platform::SceneManager::Current().CreateObject("Recorder");
    auto* recorder = object->AddComponent<recording::Recorder>();
    recorder->mixer = &mixer;
    recorder->fileName = "bench";
    platform::MainLoop loop;
    loop.Frame(1.0f / 60.0f);
    using State = recording::Recorder::State;
    const std::vector<float> buffer = Music(FRAMES);
    const std::size_t perFile = recording::Save2Wav::RING_SAMPLES / buffer.size() - 1;
    std::size_t inFile = perFile;
    for (auto _ : state) {
        if (inFile == perFile) {
            state.PauseTiming();
            recording::Recorder::Clear();
            recording::Recorder::RecButton();
            inFile = 0;
            state.ResumeTiming();
        }
        recording::Recorder::Capture(buffer.data(), static_cast<int>(FRAMES), 2);
        ++inFile;
    }
    const bool recording = recording::Recorder::state.Value() == State::Rec;
    recording::Recorder::Clear();
    platform::ResetEngineRunState();
    recording::Recorder::ResetRunState();
    mixer.Stop();
    if (!recording) state.SkipWithError("the recording did not run");
    state.counters["period_%"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PERIOD_SECONDS / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordingCaptureBuffer);

// One conversion of a 30 s stereo WAV by Wav2Mp3 (the timed figure) and one
// by `lame --preset 320` on the same file; "ratio" is ours ÷ lame's, which
// should stay at most 1.05.
void BM_RecordingConvert30sVsLame(benchmark::State& state) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) {
        state.SkipWithError("the lame command is not installed (apt-get install lame)");
        return;
    }
    bench::TempDataDir dir;
    const std::filesystem::path wav = dir.path() / "take.wav";
    {
        Midi::AudioFileWriter writer;
        const std::vector<float> music = Music(30 * RATE);
        if (!writer.Open(wav, RATE) || !writer.Write(music) || !writer.Close()) {
            state.SkipWithError(writer.error().c_str());
            return;
        }
    }
    const std::string lame = "lame --quiet --preset 320 '" + wav.string() + "' '" +
                             (dir.path() / "lame.mp3").string() + "'";
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const std::string fault = recording::Wav2Mp3::Convert(wav, dir.path() / "take.mp3",
                                                              recording::Wav2Mp3::PRESET_320);
        const double oursNow =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            return;
        }
        start = std::chrono::steady_clock::now();
        if (std::system(lame.c_str()) != 0) {
            state.SkipWithError("lame failed");
            return;
        }
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ours += oursNow;
        state.SetIterationTime(oursNow);
    }
    state.counters["lame_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_RecordingConvert30sVsLame)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

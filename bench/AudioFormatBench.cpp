// Converting the final mix to 16-bit samples for a WAV or MP3 file: one
// second of stereo audio per iteration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/tools/AudioFileWriter.h"

namespace {

void BM_ToPcm16(benchmark::State& state) {
    constexpr std::size_t SAMPLES = 44100 * 2;
    std::vector<float> in(SAMPLES);
    for (std::size_t i = 0; i < SAMPLES; ++i)
        in[i] = 1.2f * std::sin(static_cast<float>(i) * 0.01f);
    std::vector<std::int16_t> out(SAMPLES);
    for (auto _ : state) {
        Midi::AudioFileWriter::ToPcm16(in.data(), out.data(), SAMPLES);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(SAMPLES));
}
BENCHMARK(BM_ToPcm16)->Unit(benchmark::kMicrosecond);

}  // namespace

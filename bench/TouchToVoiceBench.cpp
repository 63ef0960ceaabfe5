// Touch to the voice request in the windowed loop (SDL's dummy video and
// audio drivers, the game's 60 frames per second): a thread touches the
// screen at random moments and each touch's note asks the voice mixer for a
// voice. Reported, in 256-frame buffers at 44 100 Hz: the time from the
// touch until the request is made (mean and worst), and the callbacks that
// begin from the touch until the one that takes the request (mean and
// worst; 1 is the very next one, 2 one buffer boundary later).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

#include "platform/audio/AudioFormat.h"
#include "support/TouchToVoice.h"

namespace {

void BM_TouchToVoiceRequest(benchmark::State& state) {
    constexpr int TOUCHES = 200;
    constexpr double BUFFER_SECONDS = static_cast<double>(platform::AudioFormat::BUFFER_FRAMES) /
                                      platform::AudioFormat::SAMPLE_RATE;
    unsigned seed = 1;
    for (auto _ : state) {
        const touchtest::Result run =
            touchtest::Run(TOUCHES, std::chrono::milliseconds(20), seed++);
        if (!run.complete || run.callbacksLate.empty()) {
            state.SkipWithError("the touches did not all reach the mixer");
            return;
        }
        std::vector<double> buffers;
        for (const auto delay : run.requestDelay)
            buffers.push_back(std::chrono::duration<double>(delay).count() / BUFFER_SECONDS);
        const auto& late = run.callbacksLate;
        state.counters["request_mean_buffers"] =
            std::accumulate(buffers.begin(), buffers.end(), 0.0) /
            static_cast<double>(buffers.size());
        state.counters["request_worst_buffers"] = *std::max_element(buffers.begin(), buffers.end());
        state.counters["taken_mean_callbacks"] =
            static_cast<double>(std::accumulate(late.begin(), late.end(), std::int64_t{0})) /
            static_cast<double>(late.size());
        state.counters["taken_worst_callbacks"] =
            static_cast<double>(*std::max_element(late.begin(), late.end()));
    }
}
BENCHMARK(BM_TouchToVoiceRequest)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

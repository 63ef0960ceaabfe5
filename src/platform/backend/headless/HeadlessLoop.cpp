#include "platform/backend/headless/HeadlessLoop.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Application.h"

namespace platform {

HeadlessLoop::HeadlessLoop() : HeadlessLoop(Hooks{}) {}

HeadlessLoop::HeadlessLoop(Hooks hooks, int sampleRate)
    : _audio(std::move(hooks.audio)),
      _sampleRate(sampleRate),
      _loop(MainLoop::Hooks{std::move(hooks.input), std::move(hooks.render)}) {}

void HeadlessLoop::Step() {
    _loop.Frame(1.0f / FRAMES_PER_SECOND);
    ++_frames;
    // The audio due by the end of this frame, less what was pulled: whole
    // frames every time, the rate on average.
    const std::int64_t due = _frames * _sampleRate / FRAMES_PER_SECOND;
    const auto frames = static_cast<int>(due - _audioFrames);
    _audioFrames = due;
    if (_audio && frames > 0) _audio(frames);
}

std::int64_t HeadlessLoop::RunFor(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    // A hair under a frame boundary still counts as that boundary, so
    // "wait 0.5" is 30 frames whatever the decimal rounding.
    const auto frames = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(seconds * FRAMES_PER_SECOND - 1e-6)));
    std::int64_t run = 0;
    while (run < frames && !Application::QuitRequested()) {
        Step();
        ++run;
    }
    return run;
}

int HeadlessLoop::Run() {
    while (!Application::QuitRequested()) Step();
    return Application::ExitCode();
}

}  // namespace platform

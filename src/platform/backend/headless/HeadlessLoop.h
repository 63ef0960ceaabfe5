// The main loop without a window or a sound card: frames on a virtual clock
// at exactly FRAMES_PER_SECOND, each followed by a pull of exactly one
// frame's worth of audio (over a second the pulls add up to the sample rate
// with no drift: 735 frames each at 44 100 Hz).
//
// Runs as fast as the machine allows; nothing sleeps. The scripted runner
// and the tests drive the game through it. main thread
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend/MainLoop.h"

namespace platform {

class HeadlessLoop {
  public:
    static constexpr int FRAMES_PER_SECOND = 60;
    static constexpr int DEFAULT_SAMPLE_RATE = 44100;

    struct Hooks {
        std::function<void()> input = {};   // before the scene's frame
        std::function<void()> render = {};  // after the end of the frame
        // Asked for `frames` output frames right after render.
        std::function<void(int frames)> audio = {};
    };

    HeadlessLoop();
    explicit HeadlessLoop(Hooks hooks, int sampleRate = DEFAULT_SAMPLE_RATE);

    // One frame.
    void Step();
    // `seconds` of virtual time rounded to whole frames (at least one for any
    // positive duration), ending early when Application::Quit is called.
    // Returns the frames run: none for a duration that is not positive and
    // finite.
    std::int64_t RunFor(double seconds);
    // Until Application::Quit; returns its exit code.
    int Run();

    std::int64_t FramesRun() const { return _frames; }
    // Audio frames pulled so far.
    std::int64_t AudioFrames() const { return _audioFrames; }

  private:
    std::function<void(int)> _audio;
    int _sampleRate;
    std::int64_t _frames = 0;
    std::int64_t _audioFrames = 0;
    MainLoop _loop;
};

}  // namespace platform

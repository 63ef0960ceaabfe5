// The frame every back end runs, in this order:
//
//   clock      Time advances by the frame's duration
//   input      the back end's events (pointer, keys, focus, pause)
//   frame      SceneManager::Update: first-active steps, then OnFrame
//   tweens     TweenManager::Update on the scaled and unscaled deltas
//   main queue MainThread::Drain: results posted from other threads, timers,
//              the per-frame stream
//   end        SceneManager::EndOfFrame: end-of-frame routines, destroys,
//              a pending scene load
//   render     the back end draws the frame
//
// A back end may also hand input to the event system between two frames
// (as it arrives), still on the main thread, after one frame's render and
// before the next frame's clock.
//
// While a MainLoop lives, Application's focus and pause notifications reach
// the scene's components. main thread
#pragma once

#include <functional>

#include "platform/app/Application.h"

namespace platform {

class MainLoop {
  public:
    struct Hooks {
        std::function<void()> input = {};
        std::function<void()> render = {};
    };

    MainLoop();
    explicit MainLoop(Hooks hooks);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs one frame lasting `seconds` of unscaled time.
    void Frame(float seconds);

  private:
    Hooks _hooks;
    Application::ListenerId _focusListener;
    Application::ListenerId _pauseListener;
};

}  // namespace platform

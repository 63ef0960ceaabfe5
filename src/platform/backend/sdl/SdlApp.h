// The windowed back end: an SDL window (landscape, 1280 × 720 by default,
// resizable, F11 for full screen) with a vsync renderer, touch and mouse
// input, the back key (Escape or the Android back key), focus and pause
// events, the audio device, and the frame loop paced at
// Application::TargetFrameRate().
//
// Input reaches the event system in the frame's input stage; focus and
// pause reach the components through Application (focus lost, minimised,
// sent to the background). The screen saver stays off while the sleep
// time-out is Application::SLEEP_NEVER. main thread
#pragma once

#include <functional>
#include <string>

namespace platform {

class SdlApp {
  public:
    struct Options {
        int width = 1280;
        int height = 720;
        std::string title = "Fretline";
    };

    // Opens the window, runs `start` (which registers and loads the scenes)
    // and then frames until Application::Quit or the window closes. Returns
    // the exit code: 1, after one line on stderr, when there is no display.
    static int Run(const Options& options, const std::function<void()>& start);
};

}  // namespace platform

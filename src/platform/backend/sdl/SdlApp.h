// The windowed back end: an SDL window (landscape, 1280 × 720 by default,
// resizable, F11 for full screen), touch and mouse input, the back key
// (Escape or the Android back key), focus and pause events, the audio
// device, and the frame loop paced at Application::TargetFrameRate() (at
// the display's refresh rate when that is 0 or less).
//
// Input is handled as it arrives, so that a touch reaches the voice mixer
// within the next audio buffer rather than a frame later: between frames
// the loop waits on SDL's events until the next frame is due, and what
// arrives meanwhile reaches the event system at once (on the main thread,
// after the last frame's end and before the next frame's OnFrame);
// whatever queued while a frame ran is handled in that next frame's input
// stage, each event with its onset within the batch (InputOnset). Presenting
// does not wait for the display's refresh (the wait on input paces the
// frames instead). The back key's frame state is cleared after each frame,
// so a press between frames is seen by the next one. Focus and pause reach
// the components through Application (focus lost, minimised, sent to the
// background). The screen saver stays off while the sleep
// time-out is Application::SLEEP_NEVER.
//
// In a browser (the web build) the page paces the frames (one per display
// refresh) and Run returns once the first scene is loaded; each event is
// handled as it arrives, between frames; the audio output is the page's
// (WebAudioDevice, started by the first touch); a hidden tab pauses the
// game; when the game quits the page goes back. main thread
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

// A headless run of the game: the scenes on the virtual clock, drawn into a
// 1280 × 720 software framebuffer, with one frame's worth of audio pulled per
// frame, driven by a script (see Script.h).
//
// Runs the scene registered under build index 0 (when there is one). Between
// frames the script's commands run in order; pointer and key events are
// handed to the event system in the input stage of the next frame:
//
//   tap        finger down in one frame, up in the next
//   swipe      down at the start, a move every frame along the line, up at
//              the end (one frame per 1/60 s)
//   key back   down in one frame, up in the next
//   wait       frames for that long (at least one for any positive time)
//   focus, pause, screenshot, expect-…   at once, between frames
//
// Each frame after the first begins once the shared thread pool is idle, and
// each frame ends once the ads SDK has raised what the frame handed it: what
// the game hands to other threads comes back at the next frame, on any
// machine.
//
// Fingers get ids as on a touch screen (FingerMap): 0, 1, 2… in the order
// they went down; tap and swipe use a finger of their own.
//
// Without a data folder a fresh temporary one is used (and removed after),
// so a run never touches the player's own store or recordings. It goes
// however the run ends: an expect- failure, an error (an exception is
// reported as one), or SIGINT, SIGTERM or SIGHUP, which end the run at the
// next frame and are raised again once it has cleaned up.
//
// --audio-out writes a 16-bit WAV whose header is brought up to date with
// every write, so a run ended by a signal leaves a file that says what it
// holds.
//
// Exit codes: 0 the script ran to its end (or the game quit), 1 an expect-
// line failed or the run could not go on (a file that cannot be written),
// 2 the script or the options are wrong (a script that is missing, not a
// regular file or unreadable; an --audio-out name not ending in .wav). Messages go to `err`, one
// line each, naming the script line. main thread
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/backend/CommandLine.h"

namespace platform {

class HeadlessRunner {
  public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;

    static int Run(const CommandLine& options, std::ostream& err);
};

}  // namespace platform

// What the page around the game asks of it, and what the game tells the
// page. The page (web/index.html) calls the exported functions of Page.cpp:
//
//   fretline_active(path)          1 when the object at `path` (as the
//                                  scripts name it: "Canvas/Menu") is active
//   fretline_rect(path)            its box on the canvas, in canvas pixels
//   fretline_frames()              the frames since the last call: count,
//                                  mean and longest cost in milliseconds
//   fretline_mix()                 the final mix: frames so far, peak since
//                                  the last call
//   fretline_tap_to_sound()        the latest touch that broke a silence:
//                                  frames until its sound, the buffer size,
//                                  the rate
//   fretline_audio_ring()          the ring the page's audio worklet reads
//   fretline_audio_ring_frames()   its size in frames
//   fretline_audio_start(rate)     the page's audio runs at `rate`
//   fretline_back()                the browser's back button was pressed
//
// Records come back as pointers to doubles that stay valid until the next
// call of the same function. main thread
#pragma once

namespace platform {
class WebAudioDevice;
}

namespace platform::web {

// The running game's audio output; null when none.
void Attach(WebAudioDevice* audio);
// A frame has run, costing `ms`. The first tells the page the game is up.
void NoteFrame(double ms);

}  // namespace platform::web

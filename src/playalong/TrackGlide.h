// A smooth position for the track drawn at the frame rate over a sample
// clock that the audio thread advances a whole buffer at a time. Reading the
// clock each frame steps (at 60 frames a second and 512-frame buffers the
// clock moves by 512 or 1024 frames between frames); this carries the drawn
// position on by each frame's duration instead and keeps it within one
// buffer of the clock either way:
//
//   clock − buffer ≤ drawn ≤ clock + buffer,   drawn never goes back,
//
// where the buffer length is measured from the clock's moves and the number
// of audio callbacks begun meanwhile. A clock that goes back, or moves
// without a callback (a seek from the main thread), is taken as it is.
// Timing decisions are never made on the drawn position. main thread
#pragma once

#include <cstdint>

namespace playalong {

class TrackGlide {
  public:
    // The next Advance carries on from `clock`.
    void Snap(std::uint32_t clock, std::uint64_t callbacks);
    // One frame of `seconds` with the clock at `clock` (running at `rate`
    // frames per second) after `callbacks` audio callbacks begun: the
    // position to draw, in clock frames.
    double Advance(std::uint32_t clock, std::uint64_t callbacks, double seconds, double rate);

    double drawn() const { return _drawn; }

  private:
    double _drawn = 0.0;
    std::uint32_t _clock = 0;
    std::uint64_t _callbacks = 0;
    // Frames per audio buffer, 0 until measured.
    double _buffer = 0.0;
};

}  // namespace playalong

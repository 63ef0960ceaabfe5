// Level measurements of a stereo clip. Levels are in dB relative to full
// scale (a sample value of 1.0); both channels are pooled, so a full-scale
// square wave on both sides reads 0 dB. Silence reads SILENCE_DB.
#pragma once

#include <cstdint>

#include "StereoClip.h"

namespace samples {

class Loudness {
  public:
    static constexpr double SILENCE_DB = -200.0;

    // The largest absolute sample value, in dB.
    static double PeakDb(const StereoClip& clip);
    // The RMS of the loudest window of `windowSeconds` (sliding one frame at
    // a time); a clip shorter than the window is measured whole.
    static double LoudestWindowDb(const StereoClip& clip, double windowSeconds);
    // The RMS of frames [begin, end), in dB.
    static double RmsDb(const StereoClip& clip, std::int64_t begin, std::int64_t end);
    // The first frame with a sample at or above `relativeDb` below the
    // clip's peak; 0 for a silent clip.
    static std::int64_t OnsetFrame(const StereoClip& clip, double relativeDb);

    static double ToDb(double amplitude);
    static double FromDb(double db);
};

}  // namespace samples

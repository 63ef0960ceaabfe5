// A rough, ear-free measure of how noisy a sustained tone is, used to choose
// between candidate programs. Over a stretch of the clip (mono mix, Hann
// windows of 4096 frames, half overlap) it averages the power spectrum and
// reports:
//  - flatness: geometric over arithmetic mean of the power from 60 Hz to
//    16 kHz, bins held to at least 90 dB under the strongest (near 0 for a
//    clean harmonic tone, 1 for white noise);
//  - highBandDb: the share of the power above 5 kHz, in dB of the total
//    (the fizz of a distorted guitar lives there).
#pragma once

#include "StereoClip.h"

namespace samples {

struct NoiseReading {
    double flatness = 0.0;
    double highBandDb = 0.0;
    bool valid = false;  // false when the stretch is shorter than one window
};

class NoiseMeter {
  public:
    static constexpr int WINDOW = 4096;

    static NoiseReading Measure(const StereoClip& clip, double beginSeconds, double endSeconds);
};

}  // namespace samples

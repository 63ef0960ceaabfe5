// Turns a raw rendering of one note into a playable clip:
//  1. the leading silence goes, keeping a short pre-roll before the onset
//     (the first sample within `onsetDb` of the peak) so the attack stays
//     whole; the pre-roll fades in so the cut cannot click;
//  2. the natural decay is kept until it falls `tailDb` below the loudest
//     window, at most `maxSeconds`; the last `fadeSeconds` fade to silence
//     along a raised cosine;
//  3. the gain brings the loudest window of `windowSeconds` to `targetDb`,
//     unless that would lift the peak above `ceilingDb`: then the gain
//     stops at the ceiling and the result says so.
#pragma once

#include <cstdint>

#include "StereoClip.h"

namespace samples {

struct ShapeSettings {
    double onsetDb = -50.0;
    double preRollSeconds = 0.002;
    double tailDb = -60.0;
    double maxSeconds = 3.0;
    double fadeSeconds = 0.1;
    double windowSeconds = 0.05;
    double targetDb = -20.0;
    double ceilingDb = -1.0;
};

struct ShapeResult {
    double leadTrimmedSeconds = 0.0;
    double seconds = 0.0;
    double levelBeforeDb = 0.0;  // loudest window before the gain
    double gainDb = 0.0;
    double levelDb = 0.0;  // loudest window after the gain
    double peakDb = 0.0;   // after the gain
    bool limitedByCeiling = false;
    bool silent = false;  // nothing above silence: the clip is left empty
};

class ClipShaper {
  public:
    explicit ClipShaper(ShapeSettings settings) : _settings(settings) {}

    ShapeResult Shape(StereoClip& clip) const;

    const ShapeSettings& settings() const { return _settings; }

  private:
    void TrimLead(StereoClip& clip, ShapeResult& result) const;
    void CutTail(StereoClip& clip) const;
    void Level(StereoClip& clip, ShapeResult& result) const;

    ShapeSettings _settings;
};

}  // namespace samples

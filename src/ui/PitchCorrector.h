// The pitch correction of the output: the samples are authored at 44 100 Hz
// and played without resampling, so a device running at another rate shifts
// their pitch by rate / 44100. The mixer's "GuitarPitchShifter" includes
// `correction`, and "PadPitchShifter", the Pad group's rate correction, is
// `correction` itself, which resamples the backing tracks to the output rate.
// main thread
//
// When first active: `correction` = the mixer's output rate / 44100 (a float
// division: exactly 1 at 44 100 Hz, 1.0884354 at 48 000 Hz), and
// "PadPitchShifter" := correction.
#pragma once

#include "platform/scene/Component.h"

namespace platform {
class AudioMixer;
}

namespace ui {

class PitchCorrector : public platform::Component {
  public:
    static constexpr float AUTHORED_RATE = 44100.0f;

    // 0 until a corrector has been first active.
    static inline float correction = 0.0f;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { correction = 0.0f; }

    // The mixer whose pitch shifters are corrected; null means the main one.
    platform::AudioMixer* mixer = nullptr;

    // The correction for `mixer`'s current output rate.
    static float CorrectionFor(const platform::AudioMixer& mixer);

  protected:
    void OnFirstActive() override;
};

}  // namespace ui

/*
 * Derives a pitch ratio from the mixer's output rate, stores it for FX::Pitch to build on and
 * applies it to the pads.
 */
#include "ui/PitchCorrector.h"

#include "platform/audio/AudioMixer.h"

namespace ui {

float PitchCorrector::CorrectionFor(const platform::AudioMixer& mixer) {
    return static_cast<float>(mixer.OutputSampleRate()) / AUTHORED_RATE;
}

void PitchCorrector::OnFirstActive() {
    platform::AudioMixer& target = mixer ? *mixer : platform::AudioMixer::Main();
    correction = CorrectionFor(target);
    target.SetFloat("PadPitchShifter", correction);
}

}  // namespace ui

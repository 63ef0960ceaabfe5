#include "ui/FX.h"

#include <algorithm>

#include "hub/GameState.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Slider.h"
#include "ui/PitchCorrector.h"

namespace ui {

namespace {

using Mode = Guitar::GameState::Mode;

void Show(platform::Component* component, bool shown) {
    if (component) component->gameObject().SetActive(shown);
}

}  // namespace

FX::~FX() {
    if (instance == this) instance = nullptr;
}

void FX::OnCreate() {
    instance = this;
}

void FX::OnDestroy() {
    if (instance == this) instance = nullptr;
}

platform::AudioMixer& FX::Mixer() const {
    return mixer ? *mixer : platform::AudioMixer::Main();
}

void FX::OnFirstActive() {
    _subscriptions.Add(Guitar::GameState::mode.Subscribe(
        [this](Mode mode) { ApplyMode(static_cast<int>(mode)); }));
    _subscriptions.Add(Guitar::GameState::onPlay.Subscribe([this] { ResetSliders(); }));
}

void FX::ApplyMode(int mode) {
    const bool chords = mode == static_cast<int>(Mode::Chords);
    const bool melody = mode == static_cast<int>(Mode::Melody);
    Show(pitch, chords || melody);
    Show(_tempo, melody);
    if (melody) tempoFunc = [](float value) { tempo.Set(value); };
    if (fxButton) fxButton->SetActive(false);
}

void FX::Pitch(float value) {
    // Before a corrector has run, the mixer's own rate gives the correction,
    // so the ratio never drops to the bare slider value.
    const float correction = PitchCorrector::correction > 0.0f
                                 ? PitchCorrector::correction
                                 : PitchCorrector::CorrectionFor(Mixer());
    const float ratio = std::clamp(correction + value, MIN_GUITAR_RATIO, MAX_GUITAR_RATIO);
    Mixer().SetFloat("GuitarPitchShifter", ratio);
}

void FX::Reverb(float value) {
    Mixer().SetFloat("Decay", value);
}

void FX::Tempo(float value) {
    if (tempoFunc) tempoFunc(value);
}

void FX::ResetSliders() {
    if (pitch) pitch->SetNormalizedValue(0.5f);
    if (reverb) reverb->SetNormalizedValue(0.0f);
    if (_tempo) _tempo->SetNormalizedValue(0.5f);
    // A slider already at rest runs no action, yet the mixer may not match
    // it: "GuitarPitchShifter" starts at 1, not at the rate's correction.
    if (pitch) Pitch(pitch->Value());
    if (reverb) Reverb(reverb->Value());
    if (_tempo) Tempo(_tempo->Value());
}

}  // namespace ui

// The effects panel of the game screen: pitch and reverb sliders that act on
// the mixer, and a tempo slider whose value is published as `tempo`, the
// offset from which the play-along engine re-times the song. One component;
// it registers itself as `instance` at creation. main thread
//
// Slider ranges (laid out with the scene; the constants below):
//   pitch   PITCH_MIN … PITCH_MAX (−0.25 … +0.25), added to the pitch
//           correction: "GuitarPitchShifter" = correction + value, kept
//           within MIN_GUITAR_RATIO … MAX_GUITAR_RATIO (0.75 … 4), the range
//           in which the pitch shifter keeps its latency bound;
//   reverb  REVERB_MIN … REVERB_MAX (0 … 4 s): "Decay" = value;
//   tempo   TEMPO_MIN … TEMPO_MAX (−0.5 … +0.5), a fraction of the song's
//           own tempo.
// The pitch and tempo ranges are centred on 0, so their reset positions
// leave pitch and tempo unchanged.
//
// Each mode (the current one when first active, then every change):
//
//   mode     pitch slider  tempo slider  tempoFunc                fxButton
//   Chords   shown         hidden        unchanged                hidden
//   Melody   shown         shown         from now on sets tempo   hidden
//   Song2    hidden        hidden        unchanged                hidden
//
// (Song, which no control selects, is treated as Song2.) The reverb slider is
// never hidden. Until the mode has first been Melody, `tempoFunc` does
// nothing, so tempo-slider changes leave `tempo` at 0. Entering the game
// screen resets the sliders (ResetSliders).
#pragma once

#include <functional>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioMixer;
class GameObject;
class Slider;
}  // namespace platform

namespace ui {

class FX : public platform::Component {
  public:
    static constexpr float PITCH_MIN = -0.25f;
    static constexpr float PITCH_MAX = 0.25f;
    static constexpr float REVERB_MIN = 0.0f;
    static constexpr float REVERB_MAX = 4.0f;
    static constexpr float TEMPO_MIN = -0.5f;
    static constexpr float TEMPO_MAX = 0.5f;
    static constexpr float MIN_GUITAR_RATIO = 0.75f;
    static constexpr float MAX_GUITAR_RATIO = 4.0f;

    static inline FX* instance = nullptr;
    // The tempo offset as a fraction of the song's own tempo (0 = unchanged).
    static inline platform::ObservableValue<float> tempo{0.0f};
    // Back to the start of the run (tests and fresh runs): no instance, an
    // unchanged tempo with no subscriber.
    static void ResetRunState() {
        instance = nullptr;
        tempo.Clear();
        tempo.Set(0.0f);
    }

    // Null means the main mixer.
    platform::AudioMixer* mixer = nullptr;
    platform::Slider* pitch = nullptr;
    platform::Slider* reverb = nullptr;
    platform::Slider* _tempo = nullptr;
    // An effects button that every mode change hides; may be null.
    platform::GameObject* fxButton = nullptr;
    // What Tempo forwards to.
    std::function<void(float)> tempoFunc = [](float) {};

    // The sliders' value-change actions.
    void Pitch(float value);
    void Reverb(float value);
    void Tempo(float value);

    // Pitch and tempo to the middle, reverb to the minimum; then the mixer
    // and `tempo` follow the sliders (Pitch, Reverb, Tempo with their
    // values), whether or not they moved.
    void ResetSliders();

    ~FX() override;

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    platform::AudioMixer& Mixer() const;
    void ApplyMode(int mode);

    platform::SubscriptionBag _subscriptions;
};

}  // namespace ui

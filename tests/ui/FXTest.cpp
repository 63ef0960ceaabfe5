/*
 * Checks that the effects panel, the mixer parameters it drives and the shared tempo follow the
 * sliders, the game mode and the game scene; two smaller suites cover the pitch correction and the
 * tempo readout. The fixture wires the panel by hand: a slider move runs its action, the action
 * calls the panel, the panel writes to a local mixer or to the static tempo, and the test reads
 * that back. The first frame makes the panel active; after it, mode and scene changes act inside
 * Set, so the tests check results without running another frame.
 */
#include "ui/FX.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/MIDIPlayer.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/MIDIDev.h"
#include "ui/PitchCorrector.h"
#include "ui/ShellFixture.h"

namespace {

using shelltest::GM;

class FXTest : public shelltest::ShellFixture {
  protected:
    // The base set-up resets the run state, so it has to come first: objects made before it would
    // belong to the old scene.
    void SetUp() override {
        ShellFixture::SetUp();
        platform::GameObject* panel = Object("FxPopup");
        fx = panel->AddComponent<ui::FX>();
        // The panel gets the address of a fixture member. TearDown resets the run state before
        // that member is destroyed.
        fx->mixer = &mixer;
        fx->pitch = MakeSlider("Pitch", panel, ui::FX::PITCH_MIN, ui::FX::PITCH_MAX,
                               [this](float v) { fx->Pitch(v); });
        fx->reverb = MakeSlider("Reverb", panel, ui::FX::REVERB_MIN, ui::FX::REVERB_MAX,
                                [this](float v) { fx->Reverb(v); });
        fx->_tempo = MakeSlider("Tempo", panel, ui::FX::TEMPO_MIN, ui::FX::TEMPO_MAX,
                                [this](float v) { fx->Tempo(v); });
        fxButton = Object("FxButton");
        fx->fxButton = fxButton;
    }

    // A slider laid out as the scene does: range, then its action.
    static platform::Slider* MakeSlider(const std::string& name, platform::GameObject* parent,
                                        float min, float max, std::function<void(float)> action) {
        platform::GameObject* object = Object(name, parent);
        object->AddComponent<platform::RectTransform>();
        auto* slider = object->AddComponent<platform::Slider>();
        // The range is set before the action is attached, so a value change caused by the new
        // limits can't reach the panel during set-up.
        slider->SetMinValue(min);
        slider->SetMaxValue(max);
        slider->onValueChanged.AddConfigured(std::move(action));
        return slider;
    }

    float Parameter(const char* name) const {
        // No test expects -100, so a parameter the mixer doesn't know also stands out in the
        // caller's comparison; EXPECT_TRUE reports it without stopping the test.
        float value = -100.0f;
        EXPECT_TRUE(mixer.GetFloat(name, &value));
        return value;
    }

    platform::AudioMixer mixer;
    ui::FX* fx = nullptr;
    platform::GameObject* fxButton = nullptr;
};

TEST_F(FXTest, RegistersItselfAtCreation) {
    EXPECT_EQ(ui::FX::instance, fx);
}

TEST_F(FXTest, EachModeShowsTheSlidersThatMakeSense) {
    struct Case {
        GM::Mode mode;
        bool pitchShown;
        bool tempoShown;
        float tempoAfterMove;  // `tempo` after the tempo slider moves to 0.25
    };
    // In this order, each a change: Song2 and Chords before Melody leave
    // tempoFunc unset; Song2 and Chords after Melody keep it set.
    const Case cases[] = {
        {GM::Mode::Song2, false, false, 0.0f},  {GM::Mode::Chords, true, false, 0.0f},
        {GM::Mode::Melody, true, true, 0.25f},  {GM::Mode::Song2, false, false, 0.25f},
        {GM::Mode::Chords, true, false, 0.25f},
    };
    Frame();
    for (const Case& c : cases) {
        // The button is shown again for each case, so finding it hidden below proves that this
        // mode change hid it.
        fxButton->SetActive(true);
        // Tempo and slider both go back to zero, which makes the later move to 0.25 a real change
        // and keeps one case's tempo out of the next.
        ui::FX::tempo.Set(0.0f);
        fx->_tempo->SetValue(0.0f);
        GM::mode.Set(c.mode);
        EXPECT_EQ(fx->pitch->gameObject().activeSelf(), c.pitchShown) << int(c.mode);
        EXPECT_EQ(fx->_tempo->gameObject().activeSelf(), c.tempoShown) << int(c.mode);
        EXPECT_TRUE(fx->reverb->gameObject().activeSelf());
        EXPECT_FALSE(fxButton->activeSelf());
        // The slider is moved even where the mode hides it. In the fourth case, Song2 after
        // Melody, it is hidden and still drives tempo to 0.25.
        fx->_tempo->SetValue(0.25f);
        EXPECT_FLOAT_EQ(ui::FX::tempo.Value(), c.tempoAfterMove) << int(c.mode);
    }
}

TEST_F(FXTest, TheCurrentModeAppliesWhenFirstActive) {
    // The mode is set before the first frame, so no change arrives once the panel is active: it
    // has to apply the mode it finds.
    GM::mode.Set(GM::Mode::Song2);
    Frame();
    EXPECT_FALSE(fx->pitch->gameObject().activeSelf());
    EXPECT_FALSE(fx->_tempo->gameObject().activeSelf());
    EXPECT_FALSE(fxButton->activeSelf());
}

TEST_F(FXTest, EnteringTheGameScreenResetsTheSlidersAndWhatTheyDrive) {
    // With a correction of 1 the shifter's ratio is 1 plus the slider value, so 0.2 gives 1.2
    // below and the reset to the middle gives 1.0.
    ui::PitchCorrector::correction = 1.0f;
    GM::mode.Set(GM::Mode::Melody);
    Frame();
    fx->pitch->SetValue(0.2f);
    fx->reverb->SetValue(3.0f);
    fx->_tempo->SetValue(-0.4f);
    EXPECT_FLOAT_EQ(Parameter("GuitarPitchShifter"), 1.2f);
    EXPECT_FLOAT_EQ(Parameter("Decay"), 3.0f);
    EXPECT_FLOAT_EQ(ui::FX::tempo.Value(), -0.4f);

    GM::scene.Set(GM::Scene::Play);
    EXPECT_FLOAT_EQ(fx->pitch->NormalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(fx->reverb->NormalizedValue(), 0.0f);
    EXPECT_FLOAT_EQ(fx->_tempo->NormalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ(Parameter("GuitarPitchShifter"), 1.0f);
    EXPECT_FLOAT_EQ(Parameter("Decay"), 0.0f);
    EXPECT_FLOAT_EQ(ui::FX::tempo.Value(), 0.0f);

    // And on every later entry.
    fx->reverb->SetValue(1.0f);
    // Play has to be left first, so that setting it again is a change of scene.
    GM::scene.Set(GM::Scene::Start);
    GM::scene.Set(GM::Scene::Play);
    EXPECT_FLOAT_EQ(Parameter("Decay"), 0.0f);
}

// Sliders already at rest when the game screen is entered: the mixer still
// follows them, with the correction of a 48 kHz output.
TEST_F(FXTest, EnteringTheGameScreenSetsTheMixerWithTheSlidersAtRest) {
    ui::PitchCorrector::correction = 48000.0f / 44100.0f;
    // A Decay of 2 differs from REVERB_MIN, so reading the minimum later proves that entering the
    // screen wrote it.
    mixer.SetFloat("Decay", 2.0f);
    // Placing the sliders without notifying leaves the mixer untouched. The reset then finds them
    // already in place, so it can't count on a change event to update the mixer.
    fx->pitch->SetValueWithoutNotify(0.0f);
    fx->reverb->SetValueWithoutNotify(ui::FX::REVERB_MIN);
    Frame();
    GM::scene.Set(GM::Scene::Play);
    EXPECT_FLOAT_EQ(Parameter("GuitarPitchShifter"), 48000.0f / 44100.0f);
    EXPECT_FLOAT_EQ(Parameter("Decay"), ui::FX::REVERB_MIN);
}

TEST_F(FXTest, BeforeMelodyTheTempoSliderLeavesTempoAtZero) {
    Frame();                         // Chords
    GM::scene.Set(GM::Scene::Play);  // the reset moves the tempo slider to its middle
    fx->_tempo->SetValue(0.5f);
    EXPECT_FLOAT_EQ(ui::FX::tempo.Value(), 0.0f);
    // Song2 is no substitute for Melody: the slider still has no effect on tempo after this
    // change.
    GM::mode.Set(GM::Mode::Song2);
    fx->_tempo->SetValue(-0.5f);
    EXPECT_FLOAT_EQ(ui::FX::tempo.Value(), 0.0f);
}

// The ratio is correction plus value, held at a lower limit. For 48 kHz, 1.0884 - 0.25 gives about
// 0.8384; for 0.5 - 0.25 the result is MIN_GUITAR_RATIO instead; a correction of 0 counts as 1, so
// 0.1 gives 1.1.
TEST_F(FXTest, PitchAddsTheCorrectionAndStaysInTheShiftersRange) {
    struct Case {
        float correction;
        float value;
        float ratio;
    };
    const Case cases[] = {
        {1.0f, 0.25f, 1.25f},
        {48000.0f / 44100.0f, -0.25f, 48000.0f / 44100.0f - 0.25f},
        {0.5f, -0.25f, ui::FX::MIN_GUITAR_RATIO},  // a 22 050 Hz device
        {0.0f, 0.1f, 1.1f},  // no corrector yet: the mixer's own rate (44 100 Hz)
    };
    for (const Case& c : cases) {
        // Pitch reads the static correction at each call, so no corrector component is needed
        // here.
        ui::PitchCorrector::correction = c.correction;
        fx->Pitch(c.value);
        EXPECT_FLOAT_EQ(Parameter("GuitarPitchShifter"), c.ratio) << c.correction << " " << c.value;
    }
}

TEST_F(FXTest, ReverbSetsTheDecayTime) {
    fx->Reverb(2.5f);
    EXPECT_FLOAT_EQ(Parameter("Decay"), 2.5f);
}

class PitchCorrectorTest : public shelltest::ShellFixture {};

TEST_F(PitchCorrectorTest, TheCorrectionIsTheOutputRateOver44100) {
    struct Case {
        int rate;
        float correction;
    };
    for (const Case c : {Case{44100, 1.0f}, Case{48000, 48000.0f / 44100.0f}}) {
        // Clears the correction left by the previous pass, which the check for 0 below depends on.
        scenes::ResetRunState();
        platform::AudioMixer mixer;
        // Starting the mixer gives it an output rate, and the corrector can still use that rate
        // after Stop.
        mixer.Start(c.rate, 256);
        mixer.Stop();
        auto* corrector = Object("Corrector")->AddComponent<ui::PitchCorrector>();
        corrector->mixer = &mixer;
        EXPECT_EQ(ui::PitchCorrector::correction, 0.0f);  // until first active
        Frame();
        EXPECT_EQ(ui::PitchCorrector::correction, c.correction) << c.rate;
        float pad = 0.0f;
        ASSERT_TRUE(mixer.GetFloat("PadPitchShifter", &pad));
        EXPECT_EQ(pad, c.correction);
        // The corrector points at this pass's local mixer, so the scene is reset before the mixer
        // goes out of scope.
        scenes::ResetRunState();
    }
    EXPECT_FLOAT_EQ(48000.0f / 44100.0f, 1.0884354f);
}

class MIDIDevTest : public shelltest::ShellFixture {};

TEST_F(MIDIDevTest, ShowsTheSongTempoOnLoadAndOnSliderMoves) {
    auto* readout = Object("MIDIDev")->AddComponent<ui::MIDIDev>();
    platform::GameObject* sliderObject = Object("Slider");
    sliderObject->AddComponent<platform::RectTransform>();
    readout->slider = sliderObject->AddComponent<platform::Slider>();
    // The lower limit of -1 lets the later move to -0.5 through.
    readout->slider->SetMinValue(-1.0f);
    readout->text = Object("Text")->AddComponent<platform::Text>();
    readout->text->text = "-";
    readout->slider->SetValue(0.5f);
    Frame();  // nothing loaded, no player: the text stays
    EXPECT_EQ(readout->text->text, "-");

    auto* player = Object("Player")->AddComponent<Midi::MIDIPlayer>();
    GM::loaded.SetForced(player);
    EXPECT_EQ(readout->text->text, std::to_string(player->bpm()));
    EXPECT_FLOAT_EQ(readout->slider->Value(), 0.0f);
    // The marker is put back because the bpm text is the same as after loading; without it the
    // next check would pass even if the slider move wrote nothing.
    readout->text->text = "-";
    readout->slider->SetValue(-0.5f);
    EXPECT_EQ(readout->text->text, std::to_string(player->bpm()));
    GM::loaded.Set(nullptr);
}

}  // namespace

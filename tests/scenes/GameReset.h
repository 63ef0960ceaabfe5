// The engine and every value of the game that lives for the run, back to
// start-up, so one test program can build and run the game scene again and
// again. main thread
#pragma once

#include "ads/AdManager.h"
#include "audio/AudioTestSupport.h"
#include "game/GameManager.h"
#include "hub/Play.h"
#include "platform/ads/MobileAds.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/headless/EngineReset.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "recording/Recorder.h"
#include "ui/FX.h"
#include "ui/PitchCorrector.h"
#include "ui/TweenGroupButton.h"

namespace gametest {

inline void ResetGame() {
    using GM = Guitar::GameManager;
    // The scene first (no hooks run), then the ads SDK, which must go before
    // the main-thread queue its events are posted to.
    platform::SceneManager::Reset();
    platform::MobileAds::Reset();
    testutil::ResetEngine();
    // A fresh install's store: the next start of the game seeds it anew.
    platform::PlayerPrefs::Reset();
    platform::PlayerPrefs::DeleteAll();
    platform::PlayerPrefs::Reset();

    GM::scene.Set(GM::Scene::Start);
    GM::guitar.Set(GM::Guitar::Acoustic);
    GM::mode.Set(GM::Mode::Chords);
    GM::loaded.Set(nullptr);
    GM::track.Set(nullptr);
    playalong::Play::state.Set(playalong::Play::State::Idle);
    recording::Recorder::state.Set(recording::Recorder::State::Idle);
    ui::FX::tempo.Set(0.0f);
    ui::PitchCorrector::correction = 0.0f;
    ui::TweenGroupButton::selected.clear();
    ads::AdManager::instance = nullptr;

    audiotest::ResetEngineStatics();

    platform::AudioMixer& mixer = platform::AudioMixer::Main();
    mixer.SetFloat("GuitarPitchShifter", 1.0f);
    mixer.SetFloat("PadPitchShifter", 1.0f);
    mixer.SetFloat("Decay", 0.0f);
    mixer.SetFloat("Ui", 0.0f);
}

}  // namespace gametest

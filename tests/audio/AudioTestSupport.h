// A scene with a voice mixer and a sample bank of generated clips, for the
// tests of the audio engine. The mixer renders into a mixer of its own that
// no device pulls: tests call the audio callback themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/GStringsExtensions.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Pcm16.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace audiotest {

// What a sample of `value` reads as once it is kept as a 16-bit value, as
// the sample banks keep their notes.
inline float Stored(float value) {
    return platform::Pcm16::ToFloat(platform::Pcm16::FromFloat(value));
}

// A stereo clip of `frames` frames, every sample `value`.
inline std::shared_ptr<platform::AudioClip> Constant(int note, int frames, float value) {
    return platform::AudioClip::FromSamples(
        std::to_string(note), 2, 44100,
        std::vector<float>(static_cast<std::size_t>(frames) * 2, value));
}

// The audio engine's run-lived state and the instrument it is told.
inline void ResetEngineStatics() {
    Midi::MIDIPlayer::ResetRunState();
    GStrings::Extensions::SetInstrument(Midi::Instrument::Acoustic);
}

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SceneManager::ResetRunState();
        ResetEngineStatics();
        object = platform::SceneManager::Current().CreateObject("MIDIPlayer");
        player = object->AddComponent<Midi::MIDIPlayer>(&mixer);
    }
    void TearDown() override {
        platform::SceneManager::ResetRunState();
        ResetEngineStatics();
    }

    // A bank with clips for notes [low, high] of `frames` frames of `value`,
    // made the active bank.
    Midi::Sound* MakeBank(int low, int high, int frames, float value = 0.25f) {
        std::vector<std::shared_ptr<platform::AudioClip>> clips;
        for (int note = low; note <= high; ++note) clips.push_back(Constant(note, frames, value));
        bank = object->AddComponent<Midi::Sound>(Midi::Instrument::Acoustic, std::move(clips));
        Midi::MIDIPlayer::inst.store(bank);
        return bank;
    }

    // Renders `frames` frames into a fresh two-channel buffer filled with
    // `fill` and returns it.
    std::vector<float> Render(int frames, float fill = 0.0f) {
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2, fill);
        player->AudioCallback(buffer, 2);
        return buffer;
    }

    int Occupied() const {
        int count = 0;
        for (const auto& v : player->voices2) count += v.IsFree() ? 0 : 1;
        return count;
    }

    platform::AudioMixer mixer;
    platform::GameObject* object = nullptr;
    Midi::MIDIPlayer* player = nullptr;
    Midi::Sound* bank = nullptr;
};

}  // namespace audiotest

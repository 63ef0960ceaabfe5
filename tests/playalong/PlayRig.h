// A play screen for the play-along tests: the strings of StringsRig, a voice
// mixer rendering into a mixer of its own (tests call its audio callback,
// as a device would), a bank of short generated clips (note n lasts 100 + n
// frames, so a voice's length names its note), a track strip with a pool of
// dots and the engine on an object of its own, inactive until Activate().
//
// The song most tests use, 120 bpm, 480 ticks a quarter, at 44 100 Hz (a
// quarter = 22 050 samples):
//
//   sample   22050  44100          66150  88200
//   notes    45     50 55 59       64     (end)
//   string   1      2  3  4        5
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/MIDIPlayer.h"
#include "audio/SongBytes.h"
#include "audio/Sound.h"
#include "game/StringsRig.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "playalong/Dot.h"
#include "playalong/MelodyMode.h"
#include "playalong/PlayEngine.h"

namespace playtest {

using playalong::Dot;
using playalong::PlayEngine;
using State = playalong::Play::State;

inline constexpr int RATE = 44100;
inline constexpr std::uint32_t QUARTER = 22050;

inline songtest::Bytes FiveNoteSong() {
    using namespace songtest;
    return Song(480, {Track({Tempo(0, 500000), NoteOn(480, 45), NoteOff(240, 45), NoteOn(240, 50),
                             NoteOn(0, 55), NoteOn(0, 59), NoteOff(480, 50), NoteOff(0, 55),
                             NoteOff(0, 59), NoteOn(0, 64), NoteOff(480, 64)})});
}

// The engine with its per-frame step open to the tests that time it alone.
struct OpenEngine : PlayEngine {
    using PlayEngine::OnFrame;
};

class PlayRig : public gametest::StringsRig {
  protected:
    static constexpr float SAMPLE2PIXEL = 0.01f;
    static constexpr int POOL = 8;

    void SetUp() override {
        StringsRig::SetUp();
        PlayEngine::ResetRunState();
        platform::Scene& scene = platform::SceneManager::Current();

        platform::GameObject* audio = scene.CreateObject("Audio");
        player = audio->AddComponent<Midi::MIDIPlayer>(&mixer);
        std::vector<std::shared_ptr<platform::AudioClip>> clips;
        for (int note = 40; note <= 88; ++note) {
            clips.push_back(platform::AudioClip::FromSamples(
                std::to_string(note), 2, RATE,
                std::vector<float>(static_cast<std::size_t>(100 + note) * 2, 0.01f)));
        }
        bank = audio->AddComponent<Midi::Sound>(Midi::Instrument::Acoustic, std::move(clips));
        Midi::MIDIPlayer::inst.store(bank);

        platform::GameObject* trackObject = scene.CreateObject("Track", canvasObject);
        track = trackObject->AddComponent<platform::RectTransform>();
        track->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        track->SetSizeDelta({100.0f, 560.0f});

        engineObject = scene.CreateObject("Play", canvasObject);
        engineObject->SetActive(false);
        engine = engineObject->AddComponent<OpenEngine>();
        engine->sample2pixel = SAMPLE2PIXEL;
        engine->trackRect = track;
        engine->dotPlaySprite = played;
        engine->dotDefaultSprite = unplayed;
        engine->outputMixer = &mixer;
        engine->clearRecording = [this] { ++recordingsCleared; };
        MakePool(POOL);
        Show();
    }

    void TearDown() override {
        PlayEngine::ResetRunState();
        StringsRig::TearDown();
    }

    void MakePool(int size) {
        platform::Scene& scene = platform::SceneManager::Current();
        for (int i = 0; i < size; ++i) {
            platform::GameObject* object =
                scene.CreateObject("Dot" + std::to_string(i), &track->gameObject());
            auto* rt = object->AddComponent<platform::RectTransform>();
            rt->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
            rt->SetSizeDelta({20.0f, 20.0f});
            auto* dot = object->AddComponent<Dot>();
            dot->image = object->AddComponent<platform::Image>();
            object->SetActive(false);
            engine->pool.push_back(dot);
        }
    }

    // Both parses, folding and timing, then the hub's notice, as the hub's
    // loading path does.
    void Load(const songtest::Bytes& bytes) {
        auto origin = Midi::MIDIPlayer::GetMidi(bytes);
        auto working = Midi::MIDIPlayer::GetMidi(bytes);
        ASSERT_TRUE(origin && working);
        ASSERT_EQ(
            Midi::MIDIPlayer::LoadMidiNMT(std::move(*origin), std::move(*working), RATE, 40, 88),
            player);
        Guitar::GameManager::loaded.SetForced(player);
    }

    // The engine's object on, and the frame that starts it and lays the
    // strings out.
    void Activate() {
        engineObject->SetActive(true);
        Frame();
    }

    // One audio buffer through the mixer's callback.
    void Render(int frames) {
        std::vector<float> buffer(static_cast<std::size_t>(frames) * 2, 0.0f);
        player->AudioCallback(buffer, 2);
    }

    // Frames until the state is `want`, at most `limit` of them.
    bool FramesUntil(State want, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (PlayEngine::state.Value() == want) return true;
            Frame();
        }
        return PlayEngine::state.Value() == want;
    }

    // The idx of every lit string, lowest first.
    std::vector<int> Lit() const {
        std::vector<int> lit;
        for (const GStrings::String* view : views) {
            if (view->image->color == GStrings::String::LIT) lit.push_back(view->idx);
        }
        return lit;
    }

    // The idx and note (from its length) of every voice in the table.
    std::vector<std::pair<int, int>> Voices() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& v : player->voices2) {
            if (!v.IsFree()) out.emplace_back(v.idx, static_cast<int>(v.nl) + 1 - 100);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::shared_ptr<platform::Sprite> MakeSprite() {
        return platform::Sprite::FromImage(platform::Bitmap(1, 1));
    }

    platform::AudioMixer mixer;
    Midi::MIDIPlayer* player = nullptr;
    Midi::Sound* bank = nullptr;
    platform::RectTransform* track = nullptr;
    platform::GameObject* engineObject = nullptr;
    OpenEngine* engine = nullptr;
    int recordingsCleared = 0;
    std::shared_ptr<platform::Sprite> played = MakeSprite();
    std::shared_ptr<platform::Sprite> unplayed = MakeSprite();
};

// Every change of the play state from now on.
class StateLog {
  public:
    StateLog()
        : _subscription(playalong::Play::state.AsStream().Skip(1).Subscribe(
              [this](State s) { changes.push_back(s); })) {}
    std::vector<State> changes;

  private:
    platform::Subscription _subscription;
};

}  // namespace playtest

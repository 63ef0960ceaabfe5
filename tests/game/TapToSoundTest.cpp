// Tap to sound: a finger sliding onto a string with a chord chosen goes the
// whole way (event system → string view → Strings::taps → chords mode →
// DoBehaviour → MIDIPlayer::AddVoice) while a headless device pulls the
// mixer in 256-frame buffers, as the sound card would. The measure is the
// number of output frames from the device position at which the tap was
// handled to the first sample of the new voice: the voice must sound in the
// very next buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "game/Chord.h"
#include "game/Chords.h"
#include "game/StringsRig.h"
#include "platform/app/Resources.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace {

using Guitar::Chord;
using Guitar::Chords;
using Guitar::GameManager;

constexpr int BUFFER = 256;

class TapToSoundTest : public gametest::StringsRig {
  protected:
    void SetUp() override {
        StringsRig::SetUp();
        platform::Resources::SetRoot(std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets");
        platform::Scene& scene = platform::SceneManager::Current();

        platform::GameObject* audio = scene.CreateObject("Audio");
        player = audio->AddComponent<Midi::MIDIPlayer>(&mixer);
        bank = audio->AddComponent<Midi::Sound>(
            GameManager::Guitar::Acoustic,
            Midi::Sound::ClipsFromAssets("samples/acoustic", 40, 88));
        for (const auto& clip : bank->clips) {
            // The notes of am and of the open strings.
            const int note = std::stoi(clip->name());
            if (note == 40 || note == 45 || note == 50 || note == 52 || note == 55 || note == 57 ||
                note == 59 || note == 60 || note == 64) {
                ASSERT_TRUE(clip->Load()) << clip->assetName();
            }
        }
        Midi::MIDIPlayer::inst.store(bank);

        platform::GameObject* modeObject = scene.CreateObject("ChordsMode", canvasObject);
        modeObject->SetActive(false);
        auto* shapes = modeObject->AddComponent<Chord>();
        mode = modeObject->AddComponent<Chords>();
        mode->chords = shapes;
        platform::GameObject* button = scene.CreateObject("ButtonAm", modeObject);
        button->AddComponent<platform::RectTransform>();
        button->AddComponent<platform::Image>();
        mode->Chord6Buttons.push_back(button->AddComponent<platform::Button>());
        platform::GameObject* label = scene.CreateObject(Chords::CHORD_TEXT, button);
        label->AddComponent<platform::RectTransform>();
        label->AddComponent<platform::Text>()->text = "Am";

        device.Start();
        Show();
        modeObject->SetActive(true);
        Frame();
        mode->Chord6Buttons[0]->Press();
    }

    void TearDown() override {
        StringsRig::TearDown();
        device.Stop();
        platform::Resources::SetRoot({});
    }

    // Pulls one buffer; the absolute frame of its first non-zero sample, if any.
    std::optional<long> Pull() {
        const std::span<const float> out = device.Pull(BUFFER);
        std::optional<long> first;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != 0.0f) {
                first = pulled + static_cast<long>(i / 2);
                break;
            }
        }
        pulled += BUFFER;
        return first;
    }

    platform::AudioMixer mixer;
    platform::HeadlessAudioDevice device{&mixer, 44100, BUFFER};
    Midi::MIDIPlayer* player = nullptr;
    Midi::Sound* bank = nullptr;
    Chords* mode = nullptr;
    long pulled = 0;
};

TEST_F(TapToSoundTest, ATapSoundsWithinOneBuffer) {
    ASSERT_EQ(mode->chordCurrent(), "am");
    for (int i = 0; i < 4; ++i) ASSERT_FALSE(Pull()) << "silence before the tap";

    std::optional<long> tappedAt;
    auto watch = Guitar::Strings::taps.Subscribe([&](GStrings::String* view) {
        if (view->idx == 2) tappedAt = pulled;
    });
    // The finger comes down above the strings and slides onto string 2
    // (note 52 in am), the fourth view from the top.
    platform::EventSystem::PointerDown(0, {500, 40});
    platform::EventSystem::PointerMove(0, Row(3));
    ASSERT_TRUE(tappedAt);
    ASSERT_TRUE(views[2]->isPlayed);

    std::optional<long> sounded;
    for (int i = 0; i < 20 && !sounded; ++i) sounded = Pull();
    ASSERT_TRUE(sounded) << "the voice never sounded";
    const long latency = *sounded - *tappedAt;
    std::cout << "[ measure  ] tap to sound: " << latency << " frames ("
              << 1000.0 * static_cast<double>(latency) / 44100.0 << " ms at 44.1 kHz, " << BUFFER
              << "-frame buffers)\n";
    RecordProperty("tap_to_sound_frames", static_cast<int>(latency));
    EXPECT_GE(latency, 0);
    EXPECT_LE(latency, BUFFER);
    platform::EventSystem::PointerUp(0, Row(3));
    watch.Dispose();
}

}  // namespace

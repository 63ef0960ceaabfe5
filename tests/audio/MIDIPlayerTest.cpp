#include "audio/MIDIPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MidiExtensions.h"
#include "audio/SongBytes.h"
#include "platform/app/Log.h"
#include "platform/audio/InputOnset.h"
#include "platform/audio/Pcm16.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace {

using audiotest::EngineFixture;
using audiotest::Stored;
using Midi::MIDIPlayer;
using Midi::Voice;
using platform::Pcm16;

// A voice of `frames` frames of `value` (as a 16-bit sample) on string
// `idx`, starting at `start`.
struct OwnedVoice {
    std::vector<std::int16_t> data;
    Voice voice;
};
OwnedVoice MakeVoice(int frames, float value, int idx, std::uint32_t start = 0) {
    OwnedVoice v;
    v.data.assign(static_cast<std::size_t>(frames) * 2, Pcm16::FromFloat(value));
    v.voice.data = v.data.data();
    v.voice.start = start;
    v.voice.nl = static_cast<std::uint32_t>(frames - 1);
    v.voice.idx = idx;
    return v;
}

using MIDIPlayerTest = EngineFixture;

TEST_F(MIDIPlayerTest, RegistersAndStartsAtRest) {
    EXPECT_EQ(MIDIPlayer::instance, player);
    EXPECT_FLOAT_EQ(player->gain.load(), 0.5f);
    EXPECT_EQ(player->sample.load(), 0u);
    EXPECT_EQ(player->v2c.load(), 0);
    EXPECT_FALSE(player->play.load());
    EXPECT_TRUE(player->NoteOn()->empty());
    EXPECT_GE(player->fade, 0.01f);
}

TEST_F(MIDIPlayerTest, StoppedWithoutVoicesLeavesTheBufferUntouched) {
    const std::vector<float> out = Render(64, 0.3f);
    for (float s : out) EXPECT_EQ(s, 0.3f);
    EXPECT_EQ(player->sample.load(), 0u);
}

TEST_F(MIDIPlayerTest, PlayingWithoutVoicesWritesSilenceAndAdvancesTheClock) {
    player->Play();
    const std::vector<float> out = Render(64, 0.3f);
    for (float s : out) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(player->sample.load(), 64u);
}

TEST_F(MIDIPlayerTest, OnlyTheFirstTwoChannelsAreWritten) {
    player->Play();
    std::vector<float> buffer(4 * 8, 0.7f);
    player->AudioCallback(buffer, 4);
    for (std::size_t f = 0; f < 8; ++f) {
        EXPECT_EQ(buffer[f * 4], 0.0f);
        EXPECT_EQ(buffer[f * 4 + 1], 0.0f);
        EXPECT_EQ(buffer[f * 4 + 2], 0.7f);
        EXPECT_EQ(buffer[f * 4 + 3], 0.7f);
    }
    EXPECT_EQ(player->sample.load(), 8u);
}

TEST_F(MIDIPlayerTest, LiveVoiceSoundsAtGainAndEndsAfterItsLastFrame) {
    MakeBank(40, 40, 3, 0.5f);
    MIDIPlayer::AddVoice(40, 2);
    std::vector<float> out = Render(5);
    const float s = 0.5f * Stored(0.5f);
    EXPECT_THAT(out, testing::Pointwise(testing::FloatEq(),
                                        std::vector<float>{s, s, s, s, s, s, 0, 0, 0, 0}));
    EXPECT_EQ(player->v2c.load(), 0);
    EXPECT_EQ(Occupied(), 0);
}

TEST_F(MIDIPlayerTest, VoiceWithLastFrameZeroPlaysExactlyOneFrame) {
    OwnedVoice v = MakeVoice(1, 1.0f, 0);
    player->AddVoice(v.voice);
    const std::vector<float> out = Render(3);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0}));
    EXPECT_EQ(player->v2c.load(), 0);
}

TEST_F(MIDIPlayerTest, VoiceEndingWithTheBufferIsFreedInTheNext) {
    // Also across the mixer's chunks of MIX_CHUNK frames inside one buffer.
    for (const int frames : {3, static_cast<int>(MIDIPlayer::MIX_CHUNK)}) {
        OwnedVoice v = MakeVoice(frames, 1.0f, 0);
        player->AddVoice(v.voice);
        Render(frames);
        EXPECT_EQ(player->v2c.load(), 1) << frames;
        const std::vector<float> out = Render(1);
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(player->v2c.load(), 0) << frames;
    }
}

TEST_F(MIDIPlayerTest, SumsBeyondOneAreClippedToExactlyOne) {
    player->gain.store(1.0f);
    OwnedVoice a = MakeVoice(4, 0.8f, 0);
    OwnedVoice b = MakeVoice(4, 0.8f, 1);
    OwnedVoice c = MakeVoice(4, -0.9f, 2);
    OwnedVoice d = MakeVoice(4, -0.9f, 3);
    player->AddVoice(a.voice);
    player->AddVoice(b.voice);
    std::vector<float> out = Render(1);
    EXPECT_EQ(out[0], 1.0f);
    player->ForceStop();
    player->AddVoice(c.voice);
    player->AddVoice(d.voice);
    out = Render(1);
    EXPECT_EQ(out[0], -1.0f);
}

TEST(MIDIPlayerClamp, Table) {
    struct Case {
        double in;
        float out;
    } cases[] = {{2.5, 1.0f},   {1.0, 1.0f},   {0.25, 0.25f},
                 {-1.0, -1.0f}, {-7.0, -1.0f}, {0.0, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(MIDIPlayer::Clamp_minus11(c.in), c.out) << c.in;
}

TEST_F(MIDIPlayerTest, SecondNoteOnAStringFadesTheFirstOverFsl) {
    MIDIPlayer::fsl.store(4);
    player->gain.store(1.0f);
    OwnedVoice first = MakeVoice(100, 0.5f, 3);
    OwnedVoice other = MakeVoice(100, 0.0f, 4);
    player->AddVoice(first.voice);
    player->AddVoice(other.voice);
    Render(2);
    OwnedVoice second = MakeVoice(100, 0.0f, 3);
    player->AddVoice(second.voice);
    const std::vector<float> out = Render(6);
    // The first voice ramps 1, 3/4, 2/4, 1/4 of its level, then is gone.
    const float ramp[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * i)], ramp[i] * Stored(0.5f)) << i;
    EXPECT_EQ(player->v2c.load(), 2);
    // The voice on string 4 was not touched.
    bool otherFading = false;
    for (const auto& v : player->voices2) otherFading |= (!v.IsFree() && v.idx == 4 && v.f);
    EXPECT_FALSE(otherFading);
}

TEST_F(MIDIPlayerTest, FadeOverWhatIsLeftWhenShorterThanFsl) {
    MIDIPlayer::fsl.store(1000);
    player->gain.store(1.0f);
    OwnedVoice first = MakeVoice(5, 0.5f, 0);
    player->AddVoice(first.voice);
    Render(2);
    OwnedVoice second = MakeVoice(50, 0.0f, 0);
    player->AddVoice(second.voice);
    const std::vector<float> out = Render(4);
    // p = 2, nl = 4: fl = 2, frames 2 and 3 at 1 and 1/2, then gone.
    EXPECT_FLOAT_EQ(out[0], Stored(0.5f));
    EXPECT_FLOAT_EQ(out[2], 0.5f * Stored(0.5f));
    EXPECT_FLOAT_EQ(out[4], 0.0f);
}

TEST_F(MIDIPlayerTest, WithFslZeroANewNoteCutsThePreviousAtOnce) {
    Midi::MIDIPlayer::fsl.store(0);
    player->gain.store(1.0f);
    OwnedVoice first = MakeVoice(100, 0.5f, 1);
    player->AddVoice(first.voice);
    Render(3);
    OwnedVoice second = MakeVoice(100, 0.25f, 1);
    player->AddVoice(second.voice);
    const std::vector<float> out = Render(2);
    EXPECT_FLOAT_EQ(out[0], Stored(0.25f));
    EXPECT_EQ(player->v2c.load(), 1);
}

TEST_F(MIDIPlayerTest, CuttingAVoiceThatHasNotBegunNeverPlaysIt) {
    // Two taps on one string before a buffer, with fsl 0: the first is cut
    // before its first frame (and never read past its data).
    Midi::MIDIPlayer::fsl.store(0);
    player->gain.store(1.0f);
    OwnedVoice first = MakeVoice(10, 0.5f, 1);
    OwnedVoice second = MakeVoice(10, 0.25f, 1);
    player->AddVoice(first.voice);
    player->AddVoice(second.voice);
    const std::vector<float> out = Render(12);
    EXPECT_FLOAT_EQ(out[0], Stored(0.25f));
    for (float s : out) EXPECT_FALSE(std::isnan(s));
    EXPECT_EQ(player->v2c.load(), 0);
}

TEST_F(MIDIPlayerTest, ThirtyThirdVoiceIsDropped) {
    std::vector<OwnedVoice> voices;
    for (int i = 0; i < 33; ++i) voices.push_back(MakeVoice(1000, 0.01f, 100 + i));
    for (const auto& v : voices) player->AddVoice(v.voice);
    Render(1);
    EXPECT_EQ(player->v2c.load(), 32);
    EXPECT_EQ(Occupied(), 32);
    EXPECT_EQ(player->DroppedVoiceCount(), 1u);
    // Dropping on a full table still fades the voice on the same string.
    MIDIPlayer::fsl.store(10);
    OwnedVoice again = MakeVoice(1000, 0.01f, 100);
    player->AddVoice(again.voice);
    Render(1);
    EXPECT_TRUE(player->voices2[0].f);
    EXPECT_EQ(player->v2c.load(), 32);
}

TEST_F(MIDIPlayerTest, FadeAllStopsTheSongAndFadesEveryVoice) {
    MIDIPlayer::fsl.store(8);
    OwnedVoice waiting = MakeVoice(100, 0.1f, 0, 50);
    OwnedVoice sounding = MakeVoice(100, 0.1f, 1);
    player->AddVoice(waiting.voice);
    player->AddVoice(sounding.voice);
    player->Play();
    Render(4);
    player->FadeAll();
    EXPECT_FALSE(player->play.load());
    Render(1);
    int fading = 0;
    for (const auto& v : player->voices2) fading += (!v.IsFree() && v.f) ? 1 : 0;
    EXPECT_EQ(fading, 2);
    Render(20);
    // The sounding voice is gone; the waiting one waits for a clock that
    // no longer runs.
    EXPECT_EQ(player->v2c.load(), 1);
}

TEST_F(MIDIPlayerTest, AddAfterFadeAllIsNotFadedButOneBeforeIs) {
    MIDIPlayer::fsl.store(8);
    OwnedVoice before = MakeVoice(100, 0.1f, 0);
    OwnedVoice after = MakeVoice(100, 0.1f, 1);
    player->AddVoice(before.voice);
    player->FadeAll();
    player->AddVoice(after.voice);
    Render(1);
    ASSERT_EQ(player->v2c.load(), 2);
    EXPECT_TRUE(player->voices2[0].f);
    EXPECT_FALSE(player->voices2[1].f);
}

TEST_F(MIDIPlayerTest, ForceStopDropsEarlierRequestsButNotLaterOnes) {
    OwnedVoice before = MakeVoice(100, 0.1f, 0);
    OwnedVoice after = MakeVoice(100, 0.1f, 1);
    player->AddVoice(before.voice);
    Render(1);
    player->Play();
    player->AddVoice(before.voice);
    player->ForceStop();
    EXPECT_FALSE(player->play.load());
    player->AddVoice(after.voice);
    Render(1);
    EXPECT_EQ(player->v2c.load(), 1);
    EXPECT_EQ(player->voices2[0].idx, 1);
}

TEST_F(MIDIPlayerTest, PausingOrLosingFocusSilencesAtOnceAndResumingDoesNotBringThemBack) {
    MakeBank(40, 45, 10000, 0.5f);
    for (const bool pause : {true, false}) {
        MIDIPlayer::AddVoice(40, 0);
        MIDIPlayer::AddVoice(45, 1);
        player->Play();
        Render(16);
        ASSERT_EQ(player->v2c.load(), 2);
        if (pause) {
            platform::SceneManager::BroadcastPause(true);
            platform::SceneManager::BroadcastPause(false);
        } else {
            platform::SceneManager::BroadcastFocus(false);
            platform::SceneManager::BroadcastFocus(true);
        }
        EXPECT_FALSE(player->play.load());
        const std::uint32_t clock = player->sample.load();
        const std::vector<float> out = Render(16, 0.0f);
        for (float s : out) EXPECT_EQ(s, 0.0f);
        EXPECT_EQ(player->v2c.load(), 0);
        EXPECT_EQ(player->sample.load(), clock);
    }
}

TEST_F(MIDIPlayerTest, LiveNoteTheBankCannotSupplyMakesNoVoiceAndIsLoggedOnce) {
    MakeBank(40, 41, 10);
    platform::Log::Capture log;
    MIDIPlayer::AddVoice(90, 0);
    MIDIPlayer::AddVoice(90, 0);
    Render(2);
    EXPECT_EQ(player->v2c.load(), 0);
    int lines = 0;
    for (const auto& line : log.Lines())
        lines += line.text.find("note 90") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 2);  // the bank's line and the mixer's, each once
    MIDIPlayer::inst.store(nullptr);
    MIDIPlayer::AddVoice(40, 0);
    Render(2);
    EXPECT_EQ(player->v2c.load(), 0);
}

TEST_F(MIDIPlayerTest, LiveVoiceStartsAtTheClockWhileTheSongPlays) {
    MakeBank(40, 40, 1000, 0.5f);
    player->Play();
    Render(100);
    MIDIPlayer::AddVoice(40, 0);
    const std::vector<float> out = Render(1);
    EXPECT_FLOAT_EQ(out[0], 0.5f * Stored(0.5f));
    EXPECT_EQ(player->voices2[0].start, 100u);
}

// The clock may be rewound between a touch and the next buffer (a reset, a
// song load): the live voice starts at the clock the audio thread sees, so
// it sounds at once rather than waiting for a time that never comes.
TEST_F(MIDIPlayerTest, ALiveVoiceStartsAtTheClockOfTheBufferThatTakesIt) {
    MakeBank(40, 40, 1000, 0.5f);
    player->sample.store(10000);
    MIDIPlayer::AddVoice(40, 0);
    player->Reset();
    const std::vector<float> out = Render(1);
    EXPECT_FLOAT_EQ(out[0], 0.5f * Stored(0.5f));
    EXPECT_EQ(player->voices2[0].start, 0u);
}

// A bank that, asked for samples by the audio thread, first moves the clock
// the way a main-thread seek would in the middle of a render.
class SeekingBank : public Midi::Sound {
  public:
    using Midi::Sound::Sound;
    bool GetSamplesAudioThread(std::uint8_t note,
                               std::span<const std::int16_t>& samples) const override {
        if (seekTo) Midi::MIDIPlayer::instance->sample.store(*std::exchange(seekTo, {}));
        return Midi::Sound::GetSamplesAudioThread(note, samples);
    }
    mutable std::optional<std::uint32_t> seekTo;
};

TEST_F(MIDIPlayerTest, AClockWrittenDuringARenderWinsOverThatRendersAdvance) {
    std::vector<std::shared_ptr<platform::AudioClip>> clips{audiotest::Constant(60, 100, 0.5f)};
    auto* seeking = object->AddComponent<SeekingBank>(Midi::Instrument::Acoustic, std::move(clips));
    MIDIPlayer::inst.store(seeking);
    ASSERT_TRUE(player->LoadMidi(songtest::Song(
        480, {songtest::Track({songtest::Tempo(0, 500000), songtest::NoteOn(0, 60)})})));
    player->Play();
    seeking->seekTo = 5000;
    Render(64);
    EXPECT_EQ(player->sample.load(), 5000u);
    // Without a write the render advances the clock.
    Render(64);
    EXPECT_EQ(player->sample.load(), 5064u);
}

// A touch that queued behind an earlier one of the same batch keeps its
// distance from it in sound, within a buffer or across buffers, whether or
// not the song's clock runs.
TEST_F(MIDIPlayerTest, LiveVoiceBeginsAtItsOnsetWithinTheBatch) {
    struct Case {
        int onsetFrames;
        bool playing;
    };
    for (const Case c :
         {Case{0, false}, Case{10, false}, Case{100, false}, Case{10, true}, Case{150, true}}) {
        SetUp();
        MakeBank(40, 40, 1000, 0.5f);
        if (c.playing) player->Play();
        {
            platform::InputOnset::Scope onset(c.onsetFrames / 44100.0);
            MIDIPlayer::AddVoice(40, 0);
        }
        std::vector<float> out;
        for (int i = 0; i < 3; ++i) {
            const std::vector<float> buffer = Render(64);
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
        const auto first = std::find_if(out.begin(), out.end(), [](float s) { return s != 0.0f; });
        EXPECT_EQ((first - out.begin()) / 2, c.onsetFrames) << c.onsetFrames << " " << c.playing;
        EXPECT_FLOAT_EQ(*first, 0.5f * Stored(0.5f));
        TearDown();
    }
}

TEST_F(MIDIPlayerTest, Song2EnvelopeRisesFallsAndRests) {
    MIDIPlayer::song2.store(true);
    player->fadein.store(0.5f);
    player->attenuation.store(0.25f);
    player->Play();
    MIDIPlayer::Touch(2);
    std::vector<double> levels;
    for (int i = 0; i < 8; ++i) {
        Render(1);
        levels.push_back(MIDIPlayer::gains[2][0].load());
    }
    const std::vector<double> expected{0.5, 1.0, 0.75, 0.5, 0.25, 0.0, 0.0, 0.0};
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(MIDIPlayer::gains[2][1].load(), 0.0);
    EXPECT_EQ(MIDIPlayer::gains[3][0].load(), 0.0);
}

TEST_F(MIDIPlayerTest, Song2LevelScalesTheStringsVoicesFromThePreviousFrame) {
    MIDIPlayer::song2.store(true);
    player->gain.store(1.0f);
    player->fadein.store(0.5f);
    player->attenuation.store(0.25f);
    OwnedVoice touched = MakeVoice(10, 1.0f, 2);
    OwnedVoice silent = MakeVoice(10, 0.5f, 3);
    player->AddVoice(touched.voice);
    player->AddVoice(silent.voice);
    MIDIPlayer::Touch(2);
    const std::vector<float> out = Render(3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);  // level 0 left by the frame before
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_FLOAT_EQ(out[4], 1.0f);
    MIDIPlayer::song2.store(false);
    const std::vector<float> plain = Render(1);
    EXPECT_FLOAT_EQ(plain[0], 1.0f);  // 1 + 0.5, clipped
}

// The chunked float mix against the frame-by-frame double sum of the mixing
// rules: plain, fading and waiting voices, on strings whose envelope rises
// and falls, rests at a level, or is off the table, over renders that cross
// chunk boundaries.
TEST_F(MIDIPlayerTest, ChunkedMixMatchesTheFrameByFrameSum) {
    struct Model {
        std::vector<std::int16_t> data;
        Voice voice;
    };
    std::vector<Model> models;
    const auto add = [&](int frames, int idx, std::uint32_t start) {
        Model m;
        const auto seed = static_cast<float>(models.size() + 1);
        for (int k = 0; k < frames; ++k) {
            const float v = 0.3f * std::sin(0.01f * seed * static_cast<float>(k));
            m.data.insert(m.data.end(), {Pcm16::FromFloat(v), Pcm16::FromFloat(-0.5f * v)});
        }
        models.push_back(std::move(m));
        Voice& v = models.back().voice;
        v.start = start;
        v.nl = static_cast<std::uint32_t>(frames - 1);
        v.idx = idx;
    };
    add(600, 0, 0);
    add(400, 0, 0);  // fades the one before over fsl
    add(900, 1, 0);  // its string is touched
    add(250, 7, 0);  // off the table of strings
    add(400, 3, 300);
    add(700, 3, 0);    // fades the waiting one: it plays only its fade
    add(300, 2, 150);  // waits on a touched string
    MIDIPlayer::song2.store(true);
    MIDIPlayer::fsl.store(50);
    MIDIPlayer::gains[3][0].store(0.4);  // at rest, slope 0
    player->fadein.store(0.01f);
    player->attenuation.store(0.003f);
    player->Play();
    for (Model& m : models) {
        m.voice.data = m.data.data();
        player->AddVoice(m.voice);
    }
    MIDIPlayer::Touch(1);
    MIDIPlayer::Touch(2);
    std::vector<float> out;
    for (int frames : {100, 300, 7, 500}) {
        const std::vector<float> got = Render(frames);
        out.insert(out.end(), got.begin(), got.end());
    }

    for (int pair : {0, 4}) {
        models[pair].voice = Midi::Extensions::Fade(models[pair].voice, 50);
    }
    double level[MIDIPlayer::STRINGS] = {0, 0, 0, 0.4, 0, 0};
    double slope[MIDIPlayer::STRINGS] = {0, 0.01f, 0.01f, 0, 0, 0};
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        double sum[2] = {0, 0};
        for (Model& m : models) {
            Voice& v = m.voice;
            if (!v.data || (v.p == 0 && v.start > i)) continue;
            if (v.p > static_cast<std::int32_t>(v.nl)) {
                v.data = nullptr;
                continue;
            }
            double g = 0.5;
            if (v.f) g *= 1.0 - static_cast<double>(v.p - v.fs) / v.fl;
            if (v.idx < MIDIPlayer::STRINGS) g *= level[v.idx];
            for (int c = 0; c < 2; ++c)
                sum[c] += g * Pcm16::ToFloat(m.data[2 * static_cast<std::size_t>(v.p) + c]);
            ++v.p;
        }
        for (int s = 0; s < MIDIPlayer::STRINGS; ++s) {
            if (level[s] >= 1.0 && slope[s] > 0.0) slope[s] = -static_cast<double>(0.003f);
            if (level[s] <= 0.0 && slope[s] < 0.0) slope[s] = 0.0;
            level[s] += slope[s];
        }
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[2 * i + c], MIDIPlayer::Clamp_minus11(sum[c]), 1e-6)
                << "frame " << i << " channel " << c;
    }
}

TEST_F(MIDIPlayerTest, CallbackWithThirtyTwoVoicesAllocatesNothing) {
    MakeBank(40, 88, 20000, 0.01f);
    MIDIPlayer::song2.store(true);
    for (int note = 40; note < 72; ++note)
        MIDIPlayer::AddVoice(static_cast<std::uint8_t>(note), note);
    player->Play();
    std::vector<float> buffer(256 * 2);
    testutil::AllocationCounter allocations;
    for (int i = 0; i < 4; ++i) player->AudioCallback(buffer, 2);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(player->v2c.load(), 32);
}

TEST_F(MIDIPlayerTest, DestroyingTheBankStopsItsVoices) {
    Midi::Sound* b = MakeBank(40, 40, 1000, 0.5f);
    MIDIPlayer::AddVoice(40, 0);
    Render(4);
    ASSERT_EQ(player->v2c.load(), 1);
    Midi::MIDIPlayer::ReleaseBank(b);
    EXPECT_EQ(MIDIPlayer::inst.load(), nullptr);
    const std::vector<float> out = Render(4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(player->v2c.load(), 0);
}

// An action waiting for a bank to fall silent runs once the bank is not the
// active one and no voice of it is left, as a callback begun after that saw
// the table; never while a voice of the bank rings, nor without callbacks.
TEST_F(MIDIPlayerTest, WhenSilentWaitsForTheBanksLastVoice) {
    Midi::Sound* old = MakeBank(40, 40, 600, 0.5f);
    MIDIPlayer::AddVoice(40, 0);
    int ran = 0;
    player->WhenSilent(old, [&] { ++ran; });
    const auto frame = [] { platform::SceneManager::Update(); };
    frame();
    Render(256);
    frame();
    EXPECT_EQ(ran, 0) << "the bank is still the active one";

    Midi::Sound* next = MakeBank(41, 41, 600, 0.5f);  // now the active bank
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(ran, 0) << "no callback has seen the table since";
    Render(256);
    frame();
    EXPECT_EQ(ran, 0) << "its voice has frames left";
    Render(256);  // past the voice's 600 frames
    frame();
    EXPECT_EQ(ran, 1);
    Render(256);
    frame();
    EXPECT_EQ(ran, 1) << "once";

    // A voice queued before the switch counts although no callback placed
    // it yet; releasing the bank drops what waits for it.
    MIDIPlayer::inst.store(old);
    MIDIPlayer::AddVoice(40, 0);
    player->WhenSilent(old, [&] { ++ran; });
    MIDIPlayer::inst.store(next);
    frame();
    frame();
    EXPECT_EQ(ran, 1) << "the table as last seen is not the table to come";
    Render(256);
    frame();
    EXPECT_EQ(ran, 1);
    MIDIPlayer::ReleaseBank(old);
    for (int i = 0; i < 4; ++i) {
        Render(256);
        frame();
    }
    EXPECT_EQ(ran, 1);
}

// One scene of voices (different starts, lengths across mixing chunks, a
// fade, two enveloped strings) rendered with the buffer lengths of `before`,
// then a fade-all and the buffer lengths of `after`: the frames, the clock, the occupied count and
// the string envelopes after it.
struct SplitResult {
    std::vector<float> frames;
    std::uint32_t clock = 0;
    std::int32_t occupied = 0;
    std::vector<double> envelopes;
    // Occupied slots after each buffer, by the frames rendered so far.
    std::map<std::size_t, std::int32_t> occupiedAfter;
};

class MIDIPlayerBufferLength : public EngineFixture {
  protected:
    SplitResult RenderScene(const std::vector<int>& before, const std::vector<int>& after) {
        player->ForceStop();
        for (auto& row : MIDIPlayer::gains) {
            row[0].store(0.0);
            row[1].store(0.0);
        }
        player->Reset();
        struct Plan {
            int frames;
            int idx;
            std::uint32_t start;
        } plans[] = {{1000, 0, 0},  {256, 1, 0},   {511, 2, 3},   {300, 3, 255}, {40, 4, 256},
                     {700, 5, 257}, {600, 0, 100}, {200, 1, 499}, {50, 2, 900},  {1, 3, 511}};
        for (std::size_t i = 0; i < std::size(plans); ++i) {
            const Plan& plan = plans[i];
            Voice voice;
            voice.data = _data[i].data();
            voice.start = plan.start;
            voice.nl = static_cast<std::uint32_t>(plan.frames - 1);
            voice.idx = plan.idx;
            player->AddVoice(voice);
        }
        MIDIPlayer::Touch(1);
        MIDIPlayer::Touch(4);
        player->Play();
        SplitResult result;
        for (const auto* split : {&before, &after}) {
            if (split == &after) player->FadeAll();
            for (const int length : *split) {
                std::vector<float> part = Render(length);
                result.frames.insert(result.frames.end(), part.begin(), part.end());
                result.occupiedAfter[result.frames.size() / 2] = player->v2c.load();
            }
        }
        result.clock = player->sample.load();
        result.occupied = player->v2c.load();
        for (const auto& row : MIDIPlayer::gains) {
            result.envelopes.push_back(row[0].load());
            result.envelopes.push_back(row[1].load());
        }
        return result;
    }

    void SetUp() override {
        EngineFixture::SetUp();
        MIDIPlayer::fsl.store(300);
        MIDIPlayer::audioEngineOnly.store(true);
        MIDIPlayer::song2.store(true);
        player->gain.store(0.7f);
        player->fadein.store(0.003f);
        player->attenuation.store(0.0011f);
        // Each voice its own waveform, so a sum in another order shows.
        for (std::size_t i = 0; i < _data.size(); ++i) {
            _data[i].resize(2000);
            for (std::size_t k = 0; k < _data[i].size(); ++k) {
                _data[i][k] = Pcm16::FromFloat(
                    0.3f * static_cast<float>(std::sin(0.013 * static_cast<double>(k) *
                                                       static_cast<double>(i + 1))));
            }
        }
    }

  private:
    std::array<std::vector<std::int16_t>, 10> _data;
};

TEST_F(MIDIPlayerBufferLength, AnyBufferLengthMixesAsFrameByFrame) {
    const SplitResult reference = RenderScene(std::vector<int>(700, 1), std::vector<int>(400, 1));
    // A voice that had not begun at the fade-all is still waiting.
    ASSERT_GT(reference.occupied, 0);
    struct Split {
        std::vector<int> before;
        std::vector<int> after;
    };
    const Split splits[] = {{{700}, {400}},
                            {{256, 444}, {257, 143}},
                            {{300, 200, 137, 63}, {1, 399}},
                            {{255, 1, 444}, {400}},
                            {{1, 699}, {256, 144}}};
    for (const Split& s : splits) {
        const SplitResult result = RenderScene(s.before, s.after);
        ASSERT_EQ(result.frames.size(), reference.frames.size());
        for (std::size_t i = 0; i < reference.frames.size(); ++i) {
            ASSERT_EQ(result.frames[i], reference.frames[i])
                << "sample " << i << " with " << s.before.size() << "+" << s.after.size()
                << " buffers";
        }
        EXPECT_EQ(result.clock, reference.clock);
        EXPECT_EQ(result.occupied, reference.occupied);
        EXPECT_EQ(result.envelopes, reference.envelopes);
        // A voice is freed on the frame after its last, in whichever buffer.
        for (const auto& [frame, occupied] : result.occupiedAfter)
            EXPECT_EQ(occupied, reference.occupiedAfter.at(frame)) << "after frame " << frame;
    }
}

}  // namespace

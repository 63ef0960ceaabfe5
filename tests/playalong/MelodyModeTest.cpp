/*
 * Drives the melody mode with published string taps and button signals, and checks the voices,
 * string shakes and engine state that follow. The set-up leaves the engine waiting on the first
 * note of a five-note song; tests then place the clock by writing the player's sample directly. A
 * tap is judged against the notes at that clock, and a right one sends the engine into Run2NN.
 * Voices show up only after a Render, while dots and the song's progress need frames as well.
 */
#include "playalong/MelodyMode.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/Strings.h"
#include "playalong/PlayRig.h"
#include "support/AllocationCounter.h"
#include "ui/PlayUI.h"

namespace {

using namespace playtest;
using GM = Guitar::GameManager;
using Sounds = std::vector<std::pair<int, int>>;

// Makes the per-frame step callable from a test, so that it can be measured apart from the scene's
// update.
struct OpenMode : playalong::MelodyMode {
    using MelodyMode::OnFrame;
};

class MelodyModeTest : public PlayRig {
  protected:
    void SetUp() override {
        PlayRig::SetUp();
        modeObject = platform::SceneManager::Current().CreateObject("Melody", canvasObject);
        mode = modeObject->AddComponent<OpenMode>();
        // Stored as true beforehand so that the first test can tell that the set-up cleared it.
        Midi::MIDIPlayer::audioEngineOnly.store(true);
        GM::mode.Set(GM::Mode::Melody);
        // Loading before activating makes the engine wait on the first note, at QUARTER, instead
        // of at clock 0.
        Load(FiveNoteSong());
        Activate();
        Render(64);  // takes any voice of the set-up
    }

    // Waiting on the chord of three.
    void WaitOnChord() { player->sample.store(2 * QUARTER); }
    void Tap(int idx) { Guitar::Strings::taps.Publish(views[static_cast<std::size_t>(idx)]); }
    // The voices the taps asked for, once the mixer has taken them.
    Sounds Sounded() {
        Render(64);
        return Voices();
    }

    platform::GameObject* modeObject = nullptr;
    OpenMode* mode = nullptr;
};

TEST_F(MelodyModeTest, TheModeIsActiveExactlyInMelody) {
    EXPECT_TRUE(modeObject->activeSelf());
    EXPECT_FALSE(Midi::MIDIPlayer::audioEngineOnly.load());
    // Melody comes last, after two modes that switch the object off, so the object must still
    // react to the mode while it is inactive.
    for (const auto& [m, active] :
         {std::pair{GM::Mode::Chords, false}, std::pair{GM::Mode::Song2, false},
          std::pair{GM::Mode::Melody, true}}) {
        GM::mode.Set(m);
        EXPECT_EQ(modeObject->activeSelf(), active) << static_cast<int>(m);
    }
}

TEST_F(MelodyModeTest, ARightTapSoundsTheWholeChordAndRunsToTheNextNote) {
    WaitOnChord();
    Tap(3);
    // One tapped string is enough: string 3 carries 55, and the notes that start at the same clock
    // come with it.
    EXPECT_EQ(mode->notes, (std::vector<std::uint8_t>{50, 55, 59}));
    EXPECT_EQ(Sounded(), (Sounds{{2, 50}, {3, 55}, {4, 59}}));
    for (int idx : {2, 3, 4}) {
        EXPECT_TRUE(views[static_cast<std::size_t>(idx)]->tween) << "shakes " << idx;
    }
    EXPECT_EQ(PlayEngine::state.Value(), State::Run2NN);
    ASSERT_TRUE(FramesUntil(State::Idle));
    // The run goes from the chord at 2 quarters to the last note at 3 and holds there.
    EXPECT_EQ(player->sample.load(), 3 * QUARTER);
}

TEST_F(MelodyModeTest, AWrongTapSoundsTheOpenNoteAndTheSongWaits) {
    WaitOnChord();
    Tap(0);
    EXPECT_EQ(Sounded(), (Sounds{{0, 40}}));
    Frame(3);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(player->sample.load(), 2 * QUARTER);
    // The waiting dots are marked; the right tap still advances, since it
    // is judged on the notes at the clock.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(PlayEngine::dots[i]->played) << i;
    EXPECT_FALSE(PlayEngine::dots[4]->played);
    // String 4 carries 59, the chord's last note, which is dots[3]; dots[4] is the later note on
    // string 5.
    Tap(4);
    EXPECT_EQ(PlayEngine::state.Value(), State::Run2NN);
}

TEST_F(MelodyModeTest, OnNoNoteEveryTapIsWrong) {
    // The first note starts a quarter in, so nothing is due at clock 0. Even string 1, which
    // carries that first note, only sounds its open 45 and starts nothing.
    player->sample.store(0);
    Tap(1);
    EXPECT_EQ(Sounded(), (Sounds{{1, 45}}));
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
}

TEST_F(MelodyModeTest, TapsSoundNothingWhileTheSongRuns) {
    for (const State s : {State::Play, State::Run2NN}) {
        WaitOnChord();
        // The state is set directly, so the clock stands on the chord and the tap would be right
        // if the engine were waiting.
        PlayEngine::state.Set(s);
        // The song's own notes sound meanwhile; the tap adds no voice.
        const std::uint64_t live = player->LiveVoicesTaken();
        Tap(3);
        Render(64);
        EXPECT_EQ(player->LiveVoicesTaken(), live) << static_cast<int>(s);
        // Back to waiting, so that the second state is entered from Idle as the first was.
        PlayEngine::Init();
    }
}

TEST_F(MelodyModeTest, ThePlaySignalPlaysAndThenStopsOnTheNextNote) {
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    // Moves the clock from the first note to 4096 samples past it, between two notes, so the stop
    // has to come at the chord.
    Render(4096);
    Frame();
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Run2NN) << "not at once";
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Run2NN);
    ASSERT_TRUE(FramesUntil(State::Idle));
    EXPECT_EQ(player->sample.load(), 2 * QUARTER);
}

TEST_F(MelodyModeTest, TheInstrumentSignalRunsOnlyARunningSong) {
    ui::PlayUI::guitar.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    // The same signal that left a waiting song alone now lets the running one finish at the next
    // note.
    PlayEngine::state.Set(State::Play);
    ui::PlayUI::guitar.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Run2NN);
}

TEST_F(MelodyModeTest, ReachedDotsShakeTheirStringsAndWaitingDotsLookPlayed) {
    PlayEngine::state.Set(State::Play);
    Render(512);
    Frame();
    EXPECT_TRUE(views[1]->tween) << "the first note's string shakes";

    PlayEngine::Init();
    WaitOnChord();
    Frame();
    for (std::size_t i = 0; i < 5; ++i) {
        // The look of a dot and its played flag are separate: waiting on the chord changes the
        // sprites of the first four dots without marking them.
        EXPECT_EQ(PlayEngine::dots[i]->image->sprite == played, i < 4) << i;
        EXPECT_FALSE(PlayEngine::dots[i]->played) << i;
    }
}

// The song playing by itself through its end: the per-frame steps of the
// engine and the mode mark, report, light and slide without allocating.
TEST_F(MelodyModeTest, PlayingFramesAllocateNothing) {
    PlayEngine::onDotPlayed = [](Dot&) {};
    int restarts = 0;
    auto watch = PlayEngine::re.Subscribe([&] { ++restarts; });
    PlayEngine::state.Set(State::Play);
    long allocations = 0;
    // From the first note three quarters remain, 66 150 samples or 90 frames of 735, so 200 is
    // only a guard against a song that does not end.
    for (int frame = 0; frame < 200 && restarts == 0; ++frame) {
        Render(735);
        // Created after Render, so the mixer's work is left out and only the two frame steps are
        // counted, including the frame in which the song restarts.
        testutil::AllocationCounter counter;
        engine->OnFrame();
        mode->OnFrame();
        allocations += counter.Count();
    }
    EXPECT_EQ(restarts, 1) << "the song played to its end";
    EXPECT_EQ(allocations, 0);
}

}  // namespace

/*
 * Runs Song2Mode on the play screen of PlayRig and checks that a backing clip and the MIDI song
 * start, stop and stay in step. Tests publish the screen's own events (confirm, play, reset, tap)
 * and then advance with Tick, which renders one audio buffer and runs one frame. PlayEngine::state
 * answers a button before Publish returns, while the clip may still fade, so most clip checks come
 * after some ticks. The song's position is player->sample and the clip's is
 * backing->timeSamples(); Drift compares the two. Mode, scene, gains and play state are static, so
 * SetUp puts the mode and scene in place before it loads the song.
 */
#include "playalong/Song2Mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalog/Tracklist.h"
#include "game/Strings.h"
#include "hub/Track.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneManager.h"
#include "playalong/CountdownRig.h"
#include "playalong/PlayRig.h"
#include "ui/FX.h"
#include "ui/PlayUI.h"

namespace {

using namespace playtest;
using GM = Guitar::GameManager;
using Midi::MIDIPlayer;

class Song2ModeTest : public PlayRig {
  protected:
    // The device's buffer: the mixer renders one a frame.
    static constexpr int BLOCK = 512;
    // A double, like the gains it is compared with: the dot test steps over it by 1e-9, which a
    // float near 0.5 cannot hold.
    static constexpr double GAIN_LEVEL = 0.5;

    void SetUp() override {
        PlayRig::SetUp();
        // The output runs at the clip's own rate, so one rendered buffer moves clip and song by
        // the same 512 frames and Drift can subtract them directly.
        mixer.Start(RATE, BLOCK);
        platform::Scene& scene = platform::SceneManager::Current();
        backing = scene.CreateObject("Backing")->AddComponent<platform::AudioSource>(&mixer);
        backing->SetOutputGroup(platform::AudioGroup::Pad);
        // Longer than the song (2 s), at the song's rate.
        clip = platform::AudioClip::FromSamples("band", 2, RATE,
                                                std::vector<float>(3 * RATE * 2, 0.05f));
        countdown.emplace(canvasObject);

        modeObject = scene.CreateObject("Song2", canvasObject);
        mode = modeObject->AddComponent<playalong::Song2Mode>();
        mode->audio = backing;
        mode->playGainLevel = GAIN_LEVEL;
        mode->fade = 0.25f;

        // Set before Load, because the mode decides the note times: with a tempo offset, the same
        // Load gives other times in the Melody mode.
        GM::mode.Set(GM::Mode::Song2);
        // As the hub's wiring keeps it in the Song mode.
        MIDIPlayer::song2.store(true);
        GM::scene.Set(GM::Scene::Play);
        Load(FiveNoteSong());
        Activate();
        track = std::make_shared<Guitar::Track>();
        track->name = "Band";
        track->clip = clip;
        // Set once the mode is active, so the clip reaches the source the way a track change on a
        // running screen does.
        GM::track.Set(track);
        Frame();
    }

    void TearDown() override {
        // Goes first, since it was built on canvasObject, which belongs to the base rig.
        countdown.reset();
        mixer.Stop();
        PlayRig::TearDown();
    }

    // One device buffer, then one frame of the game: as a running game
    // interleaves them.
    void Tick(int count = 1) {
        // The buffer comes before the frame, so a play published just before Tick(1) is already
        // heard in that buffer: song and clip then both stand at 512.
        for (int i = 0; i < count; ++i) {
            std::vector<float> out(static_cast<std::size_t>(BLOCK) * 2, 0.0f);
            mixer.Render(out.data(), BLOCK, 2);
            Frame();
        }
    }
    // Rounds down and adds one, so the wait covers at least the time asked for and TickFor(0)
    // still runs one tick. The seconds are frame time; the audio moves 512 samples a tick (about
    // 11.6 ms), whatever FRAME is.
    void TickFor(double seconds) { Tick(static_cast<int>(seconds / FRAME) + 1); }

    // How far the clip is from the song's clock, in frames (both at RATE).
    long Drift() const {
        // Cast to signed before subtracting, as sample is unsigned and a clip behind the song
        // would wrap. Clip at 512 and song at 1024 give -512; positive means the clip leads.
        return static_cast<long>(backing->timeSamples()) - static_cast<long>(player->sample.load());
    }

    void Tap(int idx) { Guitar::Strings::taps.Publish(views[static_cast<std::size_t>(idx)]); }

    platform::AudioSource* backing = nullptr;
    std::shared_ptr<platform::AudioClip> clip;
    // Hides PlayRig's member of the same name, the strip's RectTransform. Code in this class sees
    // the hub track, while PlayRig's own methods still use the strip.
    std::shared_ptr<Guitar::Track> track;
    // Optional because it needs canvasObject, which is there only after the base SetUp has run.
    std::optional<Countdown> countdown;
    platform::GameObject* modeObject = nullptr;
    playalong::Song2Mode* mode = nullptr;
};

TEST_F(Song2ModeTest, TheModeIsActiveExactlyOnThePlayScreenInTheSongMode) {
    EXPECT_TRUE(modeObject->activeSelf());
    EXPECT_FALSE(MIDIPlayer::audioEngineOnly.load());
    struct Case {
        GM::Mode mode;
        GM::Scene scene;
        bool active;
    };
    // The rows break the mode, the scene, then both, and the last makes both right again, so the
    // object must also come back on.
    for (const Case& c : {Case{GM::Mode::Melody, GM::Scene::Play, false},
                          Case{GM::Mode::Song2, GM::Scene::Select, false},
                          Case{GM::Mode::Chords, GM::Scene::Start, false},
                          Case{GM::Mode::Song2, GM::Scene::Play, true}}) {
        // The two values change one after the other: going from row one to row two passes through
        // Song2 on Play, so the check waits for both.
        GM::mode.Set(c.mode);
        GM::scene.Set(c.scene);
        EXPECT_EQ(modeObject->activeSelf(), c.active)
            << static_cast<int>(c.mode) << " " << static_cast<int>(c.scene);
    }
}

TEST_F(Song2ModeTest, TheTrackGivesTheSourceItsBackingClip) {
    EXPECT_EQ(backing->clip(), clip);
    auto other = std::make_shared<Guitar::Track>();
    other->clip = platform::AudioClip::FromSamples("other", 2, RATE, std::vector<float>(64, 0.0f));
    GM::track.Set(other);
    EXPECT_EQ(backing->clip(), other->clip);
}

TEST_F(Song2ModeTest, TheConfirmStartsTheSongAndItsClipAfterTheCount) {
    StateLog log;
    // The count appears 0.25 s after the confirm and ends at 3.25 s. The waits add up to 0.2, 0.3,
    // 3.1 and 3.3 s, plus up to one frame each, so keep that slack in mind when changing them.
    catalog::Tracklist::ok.Publish();
    TickFor(0.2);
    EXPECT_FALSE(countdown->view->activeSelf()) << "a quarter second after the confirm";
    TickFor(0.1);
    EXPECT_TRUE(countdown->view->activeSelf());
    TickFor(2.8);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle) << "still counting";
    EXPECT_FALSE(backing->isPlaying());
    TickFor(0.2);
    EXPECT_EQ(log.changes, (std::vector<State>{State::Play}));
    Tick(4);
    EXPECT_TRUE(backing->isPlaying());
    EXPECT_LE(std::labs(Drift()), BLOCK);
}

TEST_F(Song2ModeTest, ANewerConfirmReplacesThePendingWait) {
    StateLog log;
    catalog::Tracklist::ok.Publish();
    TickFor(1.0);
    catalog::Tracklist::ok.Publish();
    // Reaches 4.5 s after the first confirm: past the second count's end at 1.0 + 3.25 = 4.25 s,
    // yet too early for the song's end, which would log an Idle.
    TickFor(3.5);
    EXPECT_EQ(log.changes, (std::vector<State>{State::Play})) << "one request, at the count's end";
}

TEST_F(Song2ModeTest, LeavingTheScreenDuringTheCountStartsNoSong) {
    catalog::Tracklist::ok.Publish();
    TickFor(1.5);
    GM::scene.Set(GM::Scene::Select);
    // Coming back at once makes the mode active again well before 3.25 s, so only a dropped count,
    // not an inactive mode, keeps the song from starting.
    GM::scene.Set(GM::Scene::Play);
    TickFor(4.0);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_FALSE(backing->isPlaying());
}

TEST_F(Song2ModeTest, PlayDuringTheCountStartsAtOnceAndTheCountsEndChangesNothing) {
    StateLog log;
    catalog::Tracklist::ok.Publish();
    TickFor(1.0);
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    // Past the count's end (3.25 s after the confirm), short of the song's.
    TickFor(2.35);
    // The play button toggles, so a count's end that acted like a second press would add an Idle
    // here.
    EXPECT_EQ(log.changes, (std::vector<State>{State::Play}));
    EXPECT_TRUE(backing->isPlaying());
}

TEST_F(Song2ModeTest, ThePlayButtonTogglesSongAndClip) {
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    Tick(10);
    EXPECT_TRUE(backing->isPlaying());
    ui::PlayUI::play.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    // The song's clock stops with the press while the clip runs on through its fade, so the clip
    // ends up ahead and the next play has to bring it back to this position.
    const std::uint32_t stoppedAt = player->sample.load();
    EXPECT_TRUE(backing->isPlaying()) << "fading out first";
    TickFor(0.15);
    EXPECT_FALSE(backing->isPlaying());
    EXPECT_EQ(backing->volume(), 1.0f) << "volume back after the fade";
    EXPECT_EQ(player->sample.load(), stoppedAt);
    ui::PlayUI::play.Publish();
    Tick(2);
    EXPECT_TRUE(backing->isPlaying());
    EXPECT_LE(std::labs(Drift()), BLOCK);
}

TEST_F(Song2ModeTest, AResumeWithinThePauseFadeIsNotPausedByIt) {
    ui::PlayUI::play.Publish();
    Tick(10);
    ui::PlayUI::play.Publish();
    Tick(2);
    ui::PlayUI::play.Publish();
    // Lasts beyond the 0.1 s fade that began two ticks before the resume, so a pause still pending
    // from it would have struck by now.
    TickFor(0.3);
    EXPECT_TRUE(backing->isPlaying());
    EXPECT_EQ(backing->volume(), 1.0f);
}

// Each pause lets the clip play on through its 0.1 s fade while the song
// has stopped; each resume starts it again where the song is.
TEST_F(Song2ModeTest, FivePausesAndResumesLeaveTheClipInStepWithTheSong) {
    ui::PlayUI::play.Publish();
    Tick(8);
    // A lead left over from each fade would add up over the rounds and leave the one-buffer
    // tolerance.
    for (int i = 0; i < 5; ++i) {
        ui::PlayUI::play.Publish();
        TickFor(0.2);
        ui::PlayUI::play.Publish();
        Tick(8);
    }
    EXPECT_EQ(PlayEngine::state.Value(), State::Play);
    EXPECT_TRUE(backing->isPlaying());
    EXPECT_LE(std::labs(Drift()), BLOCK)
        << "clip " << backing->timeSamples() << ", song " << player->sample.load();
}

TEST_F(Song2ModeTest, AResetWhilePlayingStopsBothAndTheNextPlayStartsBothAfresh) {
    ui::PlayUI::play.Publish();
    Tick(20);
    ui::PlayUI::reset.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(player->sample.load(), 0u);
    Tick();
    EXPECT_FALSE(backing->isPlaying()) << "stopped, not faded";
    ui::PlayUI::play.Publish();
    Tick();
    EXPECT_TRUE(backing->isPlaying());
    // Exact, with no tolerance: both start from 0 before the buffer is rendered, so one buffer
    // puts each at 512.
    EXPECT_EQ(player->sample.load(), static_cast<std::uint32_t>(BLOCK));
    EXPECT_EQ(backing->timeSamples(), BLOCK);
}

TEST_F(Song2ModeTest, TheInstrumentChangeStopsTheSongAndPausesTheClip) {
    ui::PlayUI::play.Publish();
    Tick(10);
    ui::PlayUI::guitar.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    TickFor(0.15);
    EXPECT_FALSE(backing->isPlaying());
}

TEST_F(Song2ModeTest, TheSongsEndStopsTheClipAndRearms) {
    int restarts = 0;
    auto watch = PlayEngine::re.Subscribe([&] { ++restarts; });
    ui::PlayUI::play.Publish();
    // The song's 88200 samples take 173 buffers (88200 / 512 = 172.3); the cap only ends the loop
    // if no restart comes. The clip lasts 3 s, so it cannot have run out by itself.
    for (int i = 0; i < 1000 && restarts == 0; ++i) Tick();
    ASSERT_EQ(restarts, 1);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_FALSE(backing->isPlaying());
    ui::PlayUI::play.Publish();
    Tick();
    EXPECT_EQ(backing->timeSamples(), BLOCK) << "from the clip's start";
}

TEST_F(Song2ModeTest, TapsOpenAStringOnlyWhileTheSongPlays) {
    Tap(2);
    Tick();
    EXPECT_FALSE(views[2]->tween) << "no shake in Idle";
    EXPECT_EQ(MIDIPlayer::gains[2][0].load(), 0.0);
    ui::PlayUI::play.Publish();
    Tap(2);
    EXPECT_TRUE(views[2]->tween);
    // The shake starts within the tap itself, but the gain is read only after a buffer and a frame
    // have passed.
    Tick();
    EXPECT_GT(MIDIPlayer::gains[2][0].load(), 0.0);
    EXPECT_EQ(MIDIPlayer::gains[3][0].load(), 0.0);
}

TEST_F(Song2ModeTest, AReachedDotVanishesOnlyAboveTheGainLevel) {
    Dot& dot = *PlayEngine::dots[1];  // string 2
    ASSERT_TRUE(dot.string);
    const std::size_t idx = static_cast<std::size_t>(dot.string->idx);
    // The level itself is not enough: 0.5 and 0.0 keep the dot, and only a gain strictly above 0.5
    // hides it.
    for (const auto& [gain, vanishes] : {std::pair{GAIN_LEVEL, false}, std::pair{0.0, false},
                                         std::pair{GAIN_LEVEL + 1e-9, true}}) {
        dot.Reset();
        MIDIPlayer::gains[idx][0].store(gain);
        ASSERT_TRUE(PlayEngine::onDotPlayed);
        PlayEngine::onDotPlayed(dot);
        Seconds(0.3f);
        EXPECT_EQ(dot.gameObject().activeSelf(), !vanishes) << gain;
    }
}

TEST_F(Song2ModeTest, LosingTheFocusStopsSongAndClipAndComingBackLeavesThemStopped) {
    // The second round resumes from where the first stopped, as neither loss resets the position.
    // One tick is shorter than the pause fade, so the clip must stop without one.
    for (const bool pause : {false, true}) {
        ui::PlayUI::play.Publish();
        Tick(10);
        if (pause) {
            platform::SceneManager::BroadcastPause(true);
        } else {
            platform::SceneManager::BroadcastFocus(false);
        }
        EXPECT_EQ(PlayEngine::state.Value(), State::Idle) << pause;
        const std::uint32_t at = player->sample.load();
        EXPECT_GT(at, 0u) << "position kept";
        Tick();
        EXPECT_FALSE(backing->isPlaying()) << pause;
        if (pause) {
            platform::SceneManager::BroadcastPause(false);
        } else {
            platform::SceneManager::BroadcastFocus(true);
        }
        Tick(5);
        EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
        EXPECT_FALSE(backing->isPlaying());
        EXPECT_EQ(player->sample.load(), at);
    }
}

TEST_F(Song2ModeTest, LeavingFadesTheClipOutThenStopsIt) {
    ui::PlayUI::play.Publish();
    Tick(10);
    GM::scene.Set(GM::Scene::Select);
    Tick();
    EXPECT_TRUE(backing->isPlaying()) << "fading";
    EXPECT_LT(backing->volume(), 1.0f);
    // Outlasts the 0.25 s fade given in SetUp; leaving uses that one, not the 0.1 s fade of a
    // pause. The volume must be back at 1 for the next play.
    TickFor(0.35);
    EXPECT_FALSE(backing->isPlaying());
    EXPECT_EQ(backing->volume(), 1.0f);
}

// At an output rate other than 44 100 Hz the Pad group resamples the
// backing: the clip then moves 44 100 frames a second, the clock the
// output's rate.
TEST_F(Song2ModeTest, TheClipsFrameForTheClockFollowsTheBackingsResampling) {
    struct Case {
        std::uint32_t clock;
        float correction;
        std::int64_t frame;
    };
    // The clock is divided by the correction: 96000 / 2.177 = 44100. A correction of 0 returns the
    // clock as it is, 1234, instead of dividing by zero. The float factor is why the check allows
    // one frame.
    for (const Case& c : {Case{48000, 48000.0f / 44100.0f, 44100}, Case{44100, 1.0f, 44100},
                          Case{96000, 96000.0f / 44100.0f, 44100}, Case{1234, 0.0f, 1234},
                          Case{0, 1.0884354f, 0}}) {
        EXPECT_NEAR(static_cast<double>(playalong::Song2Mode::ClipFrame(c.clock, c.correction)),
                    static_cast<double>(c.frame), 1.0)
            << c.clock << " at " << c.correction;
    }
}

// The Melody mode's tempo offset does not reach a song played over its
// recording.
TEST_F(Song2ModeTest, TheSongPlaysAtItsOwnTempoWhateverTheTempoOffset) {
    ui::FX::tempo.Set(0.5f);
    EXPECT_EQ((*player->NoteOn())[0].time, QUARTER) << "the offset changes nothing here";
    Load(FiveNoteSong());
    EXPECT_EQ((*player->NoteOn())[0].time, QUARTER);
    EXPECT_EQ(player->sample.load(), 0u) << "the clock stays with the clip";

    // The same offset in the Melody mode: 180 bpm.
    GM::mode.Set(GM::Mode::Melody);
    Load(FiveNoteSong());
    // An offset of 0.5 makes the tempo 1.5 times as fast, so the first note moves from 22050 to
    // 14700. Multiplying first keeps the integer division from giving 0.
    EXPECT_EQ((*player->NoteOn())[0].time, QUARTER * 2 / 3);
    // Back in the Song mode (as the play screen opens in it): its own tempo.
    GM::mode.Set(GM::Mode::Song2);
    // No Load here: switching the engine's object off and on must itself retime the notes left at
    // 14700 by the Melody mode.
    engineObject->SetActive(false);
    engineObject->SetActive(true);
    EXPECT_EQ((*player->NoteOn())[0].time, QUARTER);
}

}  // namespace

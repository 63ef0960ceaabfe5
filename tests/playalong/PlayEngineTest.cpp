/*
 * Checks how the play engine turns a song into dots, moves between Idle, Play and Run2NN, and
 * keeps track, dots and lit strings in step with the clock. That clock is the player's sample
 * counter: Render lets the mixer advance it, and Frame lets the engine react to it. Tests put the
 * song at a place with Seek, set a state, then run frames and compare. Positions are in samples,
 * with QUARTER the length of a beat at the song's own 120 bpm; the song is four quarters long and
 * its notes start at one, two and three.
 */
#include "playalong/PlayEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "playalong/PlayRig.h"
#include "ui/FX.h"
#include "ui/PlayUI.h"

namespace {

using namespace playtest;
using songtest::NoteOff;
using songtest::NoteOn;
using songtest::Song;
using songtest::Tempo;
using songtest::Track;

class PlayEngineTest : public PlayRig {
  protected:
    // The song loaded and the engine active: waiting on the first note.
    void Start() {
        // The order matters: activation with a song present moves the clock to the first note,
        // whereas a load into an active engine leaves it at 0.
        Load(FiveNoteSong());
        Activate();
    }
    // Writes the clock only. State, dots and the target of a run stay as they were until the
    // engine acts on them.
    void Seek(std::uint32_t clock) { player->sample.store(clock); }
    std::uint32_t Clock() const { return player->sample.load(); }
};

TEST_F(PlayEngineTest, ALoadLaysADotPerNoteOnItsStringAndLightsTheFirstNote) {
    Activate();
    Load(FiveNoteSong());
    EXPECT_EQ(Clock(), 0u);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    // The track is as wide as the whole song, and its pivot runs from 1 at the start towards 0 at
    // the end.
    EXPECT_FLOAT_EQ(track->Size().x, SAMPLE2PIXEL * 4 * QUARTER);
    EXPECT_FLOAT_EQ(track->Pivot().x, 1.0f);

    // The timeline is a note's start as a fraction of the song: the first note, one quarter into
    // four, has 0.25. The three notes of the chord share 0.5.
    const struct {
        int note;
        int string;
        double timeline;
    } want[] = {{45, 1, 0.25}, {50, 2, 0.5}, {55, 3, 0.5}, {59, 4, 0.5}, {64, 5, 0.75}};
    ASSERT_EQ(PlayEngine::dots.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const Dot& dot = *PlayEngine::dots[i];
        EXPECT_EQ(&dot, engine->pool[i]);
        EXPECT_EQ(dot.note, want[i].note);
        ASSERT_NE(dot.string, nullptr);
        EXPECT_EQ(dot.string->idx, want[i].string);
        EXPECT_DOUBLE_EQ(dot.timeline, want[i].timeline);
        EXPECT_TRUE(dot.gameObject().activeSelf());
        EXPECT_FALSE(dot.played);
        EXPECT_EQ(dot.image->sprite, unplayed);
        auto* rt = platform::RectTransform::Of(dot.transform());
        // Dots lie to the left of the track's right edge, further the later they start; the first
        // is one quarter's worth of pixels away.
        EXPECT_FLOAT_EQ(rt->AnchoredPosition().x,
                        -SAMPLE2PIXEL * static_cast<float>(want[i].timeline * 4 * QUARTER));
        EXPECT_NEAR(dot.transform().Position().y, dot.string->transform().Position().y, 1e-3);
    }
    // Pool entries beyond the song's notes must be hidden, or dots without a note would show.
    for (std::size_t i = std::size(want); i < engine->pool.size(); ++i) {
        EXPECT_FALSE(engine->pool[i]->gameObject().activeSelf()) << i;
    }
    EXPECT_EQ(Lit(), std::vector<int>{1});
}

TEST_F(PlayEngineTest, ActivatingWithASongLoadedWaitsOnTheFirstNote) {
    Start();
    EXPECT_EQ(Clock(), QUARTER);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(Lit(), std::vector<int>{1});
}

TEST_F(PlayEngineTest, OnlyThePoolsDotsAreShown) {
    // With two dots for five notes the rest are dropped: the first note and the first of the chord
    // remain.
    engine->pool.resize(2);
    Start();
    ASSERT_EQ(PlayEngine::dots.size(), 2u);
    EXPECT_EQ(PlayEngine::dots[1]->note, 50);
}

TEST_F(PlayEngineTest, Run2NNStopsOnTheNextNotesStartAndPublishesIdleOnce) {
    // Starting before the first note, exactly on a note and between two notes. A run that starts
    // on a note must go on to the next one and not stop where it stands.
    const struct {
        std::uint32_t from;
        std::uint32_t stop;
    } cases[] = {{0, QUARTER}, {QUARTER, 2 * QUARTER}, {QUARTER + 1000, 2 * QUARTER}};
    Start();
    for (const auto& c : cases) {
        Seek(c.from);
        // Created after the Seek and anew for each case, so it holds the changes of this run
        // alone.
        StateLog log;
        PlayEngine::state.Set(State::Run2NN);
        EXPECT_EQ(PlayEngine::to, c.stop);
        ASSERT_TRUE(FramesUntil(State::Idle)) << c.from;
        // The stop is exact, although the clock advances in steps that need not end on a note.
        EXPECT_EQ(Clock(), c.stop) << c.from;
        EXPECT_FALSE(player->play.load());
        Frame(3);
        EXPECT_EQ(Clock(), c.stop) << "Idle holds the clock";
        EXPECT_EQ(log.changes, (std::vector<State>{State::Run2NN, State::Idle})) << c.from;
    }
}

TEST_F(PlayEngineTest, TheSongsEndReinitialisesAndPublishesReOnce) {
    Start();
    int restarts = 0;
    auto watch = PlayEngine::re.Subscribe([&] { ++restarts; });

    // Run on from the last note: to the end.
    Seek(3 * QUARTER);
    PlayEngine::state.Set(State::Run2NN);
    // No note follows the last one, so the target is the end of the song.
    EXPECT_EQ(PlayEngine::to, 4 * QUARTER);
    ASSERT_TRUE(FramesUntil(State::Idle));
    // After the end the clock goes back to 0, not to the first note as on activation.
    EXPECT_EQ(Clock(), 0u);
    EXPECT_EQ(restarts, 1);

    // Played by the mixer to the end.
    Seek(4 * QUARTER - 100);
    PlayEngine::state.Set(State::Play);
    EXPECT_TRUE(player->play.load());
    // Takes the clock past the end, which is 100 samples away; the extra frames that follow would
    // reveal a second restart.
    Render(256);
    Frame(5);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_FALSE(player->play.load());
    EXPECT_EQ(Clock(), 0u);
    EXPECT_EQ(restarts, 2);
    EXPECT_FLOAT_EQ(track->Pivot().x, 1.0f);
    EXPECT_EQ(Lit(), std::vector<int>{1});
    for (const Dot* dot : PlayEngine::dots) EXPECT_FALSE(dot->played);
}

TEST_F(PlayEngineTest, PlayingMarksReachedDotsMovesTheTrackAndLightsTheNextChord) {
    Start();
    std::vector<int> reported;
    PlayEngine::onDotPlayed = [&](Dot& dot) { reported.push_back(dot.note); };
    PlayEngine::state.Set(State::Play);
    Render(512);
    Frame();
    EXPECT_EQ(reported, std::vector<int>{45});
    EXPECT_TRUE(PlayEngine::dots[0]->played);
    // The first note lies at a quarter of the song, where the pivot is 1 - 0.25 = 0.75, so
    // anything below that means the track has moved past it.
    EXPECT_LT(track->Pivot().x, 0.75f);
    // The chord after the passed note: its three strings together.
    EXPECT_EQ(Lit(), (std::vector<int>{2, 3, 4}));

    Seek(2 * QUARTER);
    Render(512);
    Frame();
    // The three chord dots are added in one frame, and the first note is not reported again.
    EXPECT_EQ(reported, (std::vector<int>{45, 50, 55, 59}));
    EXPECT_EQ(Lit(), std::vector<int>{5});

    // Past the last note: the last chord stays lit.
    Seek(3 * QUARTER);
    Render(512);
    Frame();
    EXPECT_EQ(reported.back(), 64);
    EXPECT_EQ(Lit(), std::vector<int>{5});
}

TEST_F(PlayEngineTest, ASetStateToTheCurrentValueDoesNothing) {
    Start();
    StateLog log;
    // Idle normally means a stopped player. Setting the flag by hand makes it visible whether
    // setting Idle again runs the state's side effects, which would clear it.
    player->play.store(true);
    PlayEngine::state.Set(State::Idle);
    EXPECT_TRUE(player->play.load()) << "no side effect";

    PlayEngine::state.Set(State::Run2NN);
    const std::uint32_t target = PlayEngine::to;
    // From here a recomputed target would be the end of the song, so an unchanged one shows that
    // the second Set was ignored.
    Seek(3 * QUARTER);
    PlayEngine::state.Set(State::Run2NN);
    EXPECT_EQ(PlayEngine::to, target);
    EXPECT_EQ(log.changes, std::vector<State>{State::Run2NN});
}

TEST_F(PlayEngineTest, TempoOffsetsApplyToTheSongsOwnTempo) {
    Start();
    const struct {
        // The offset scales the song's own 120 bpm: 120 × 1.25 = 150. Applied on top of the
        // previous case, -0.5 would give 75 and not 60.
        float offset;
        int bpm;
    } cases[] = {{0.25f, 150}, {-0.5f, 60}, {0.1f, 132}, {0.0f, 120}};
    for (const auto& c : cases) {
        ui::FX::tempo.Set(c.offset);
        EXPECT_EQ(Midi::MIDIPlayer::midi->bpm, c.bpm) << c.offset;
        // The length in samples shrinks as the tempo rises: 88 200 at 120 bpm becomes 70 560 at
        // 150. The tolerance of 4 leaves room for rounding.
        EXPECT_NEAR(player->totalTime(), 4.0 * QUARTER * 120 / c.bpm, 4) << c.offset;
    }
    // A song loaded under an offset is timed with it.
    ui::FX::tempo.Set(0.25f);
    Load(FiveNoteSong());
    EXPECT_EQ(Midi::MIDIPlayer::midi->bpm, 150);
}

TEST_F(PlayEngineTest, ATempoChangeKeepsThePlaceInTheSong) {
    const struct {
        const char* name;
        State state;
        std::uint32_t from;
        // Where the clock ends, at 150 bpm (a quarter = 17 640 samples).
        std::uint32_t at;
    } cases[] = {
        {"playing keeps cp", State::Play, QUARTER + 5000, (QUARTER + 5000) * 4 / 5},
        {"waiting on a note stays on it", State::Idle, 2 * QUARTER, 2 * 17640},
        {"waiting on no note goes to the first", State::Idle, 0, 17640},
    };
    for (const auto& c : cases) {
        // The previous case left an offset of 0.25; without this the song would load at 150 bpm
        // and the change below would be none.
        ui::FX::tempo.Set(0.0f);
        Start();
        Seek(c.from);
        PlayEngine::state.Set(c.state);
        ui::FX::tempo.Set(0.25f);
        // The clock scales by 120 / 150: playing at 27 050 goes on at 21 640, the same musical
        // place.
        EXPECT_NEAR(Clock(), c.at, 1) << c.name;
        EXPECT_EQ(player->play.load(), c.state == State::Play) << c.name;
        // Deactivating returns the engine to Idle, so that the next Start activates it afresh.
        engineObject->SetActive(false);
    }
}

// Waiting on the chord: the dots up to it look played, none is marked.
TEST_F(PlayEngineTest, ATempoChangeShowsTheDotsUpToTheNowPointAsPlayed) {
    Start();
    Seek(2 * QUARTER);
    ui::FX::tempo.Set(0.25f);
    std::vector<bool> shown;
    for (const Dot* dot : PlayEngine::dots) {
        // Dots hold fractions of the song, so the chord is still at 0.5 after the clock is
        // rescaled, and a dot exactly at the clock counts as reached.
        shown.push_back(dot->image->sprite == played);
        EXPECT_FALSE(dot->played);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(PlayEngineTest, ResetSignalReinitialises) {
    Start();
    Seek(3 * QUARTER);
    PlayEngine::state.Set(State::Play);
    ui::PlayUI::reset.Publish();
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    // A reset goes to the very start, not to the first note where Start had left the clock.
    EXPECT_EQ(Clock(), 0u);
}

// Those below the engine (the track list) reset it through the hub's Play
// while it lives; once it is gone the call does nothing.
TEST_F(PlayEngineTest, PlayInitReachesTheEngineOnlyWhileItLives) {
    Start();
    Seek(3 * QUARTER);
    PlayEngine::state.Set(State::Play);
    int actions = 0;
    // The passed action runs along with the reset, once per call.
    playalong::Play::Init([&] { ++actions; });
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_EQ(Clock(), 0u);
    EXPECT_EQ(actions, 1);

    // A frame passes after the Destroy before Play is called again; the count staying at 1 shows
    // that the second action is not run.
    platform::GameObject::Destroy(engineObject);
    Frame();
    playalong::Play::Init([&] { ++actions; });
    EXPECT_EQ(actions, 1);
}

TEST_F(PlayEngineTest, DeactivatingStopsTheSongAndClearsTheRecording) {
    Start();
    PlayEngine::state.Set(State::Play);
    // A live voice besides the song's own, so that the check below covers both kinds.
    Midi::MIDIPlayer::AddVoice(45, 1);
    Render(64);
    engineObject->SetActive(false);
    // The mixer has to run once more after the deactivation before the voices are inspected.
    Render(64);
    EXPECT_EQ(PlayEngine::state.Value(), State::Idle);
    EXPECT_FALSE(player->play.load());
    EXPECT_EQ(recordingsCleared, 1);
    for (const auto& v : player->voices2) {
        if (!v.IsFree()) {
            EXPECT_TRUE(v.f) << "every voice fades";
        }
    }
}

// Without a song (none loaded yet, or one without a note) nothing is shown
// or lit and the song cannot be started.
TEST_F(PlayEngineTest, WithoutNotesNothingIsShownAndNothingStarts) {
    // The case with nothing loaded has to come first, since the second one loads a song. That song
    // has a tempo and a note-off but no note-on, so it yields no dot.
    const struct {
        const char* name;
        bool load;
    } cases[] = {{"nothing loaded", false}, {"a song without notes", true}};
    for (const auto& c : cases) {
        if (c.load) Load(Song(480, {Track({Tempo(0, 500000), NoteOff(960, 40)})}));
        int restarts = 0;
        auto watch = PlayEngine::re.Subscribe([&] { ++restarts; });
        // Set up before Activate, so a state published by the activation itself would be caught
        // too; an attempt to start must not even publish a change that is then taken back.
        StateLog log;
        Activate();
        EXPECT_TRUE(PlayEngine::dots.empty()) << c.name;
        EXPECT_TRUE(Lit().empty()) << c.name;
        for (const State s : {State::Play, State::Run2NN}) {
            PlayEngine::state.Set(s);
            Frame(3);
        }
        EXPECT_EQ(PlayEngine::state.Value(), State::Idle) << c.name;
        EXPECT_FALSE(player->play.load()) << c.name;
        EXPECT_TRUE(log.changes.empty()) << c.name;
        EXPECT_EQ(restarts, 0) << c.name;
        engineObject->SetActive(false);
    }
}

// The mixer moves the clock a 512-frame buffer at a time while frames come
// every 1/60 s (735 frames): the track must still glide by equal steps,
// never ahead of the next buffer.
TEST_F(PlayEngineTest, TheTrackGlidesBetweenTheClocksBufferSteps) {
    constexpr int BUFFER = 512;
    constexpr double PER_FRAME = RATE / 60.0;
    Start();
    Seek(0);
    PlayEngine::state.Set(State::Play);
    const double total = 4.0 * QUARTER;
    std::vector<double> drawn;
    double due = 0.0;
    // By the first frame 735 samples are due, which takes two buffers, 1024; by the second 1470,
    // which takes one more, 1536. The clock so advances by uneven steps. Ninety frames come to 66
    // 150 samples, short of the song's 88 200, so it does not end.
    for (int frame = 0; frame < 90; ++frame) {
        // The device keeps up with the frames, a whole buffer at a time.
        due += PER_FRAME;
        while (Clock() < due) Render(BUFFER);
        Frame();
        ASSERT_EQ(PlayEngine::state.Value(), State::Play);
        // Turns the pivot back into samples, so the drawn place can be compared with the clock.
        const double position = (1.0 - track->Pivot().x) * total;
        // The track may run ahead of the clock by up to one buffer, plus a sample for rounding.
        EXPECT_LE(position, Clock() + BUFFER + 1.0) << frame;
        drawn.push_back(position);
    }
    // The first frames measure the buffer.
    for (std::size_t i = 3; i < drawn.size(); ++i) {
        EXPECT_GE(drawn[i], drawn[i - 1]) << i;
        // The margin is about 37 samples. A track drawn straight from the clock would move by 512
        // or 1024 and fail.
        EXPECT_NEAR(drawn[i] - drawn[i - 1], PER_FRAME, 0.05 * PER_FRAME) << i;
    }
}

}  // namespace

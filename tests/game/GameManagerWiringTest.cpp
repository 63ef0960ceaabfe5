// The hub's wiring: display settings and the screen controller at creation;
// the active bank and background follow the instrument, the Song2 switch
// follows the mode, a selected track loads on a pool thread, entering the
// game screen resets the instrument, and three events cancel a recording.
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "audio/SongBytes.h"
#include "audio/Sound.h"
#include "catalog/Settings.h"
#include "catalog/Tracklist.h"
#include "game/GameManager.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/MainLoop.h"
#include "platform/render/Sprite.h"
#include "platform/rx/ThreadPool.h"
#include "platform/ui/Image.h"
#include "recording/Recorder.h"
#include "scenes/RunState.h"
#include "ui/PlayUI.h"
#include "ui/UI.h"

namespace {

using Guitar::GameManager;
using Guitar::Track;
using Instrument = GameManager::Guitar;
using recording::Recorder;

// A bank that notes, at each request to decode a song's notes, how many
// note-ons the audio thread can already see.
class WatchedBank : public Midi::Sound {
  public:
    using Midi::Sound::Sound;
    void LoadTrackSamples(std::span<const std::uint8_t> notes) override {
        visibleNoteOns.push_back(Midi::MIDIPlayer::instance->NoteOn()->size());
        Midi::Sound::LoadTrackSamples(notes);
    }
    std::vector<std::size_t> visibleNoteOns;
};

class GameManagerWiringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scenes::ResetRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        audio = scene.CreateObject("Audio");
        player = audio->AddComponent<Midi::MIDIPlayer>(&mixer);
        Bank(Instrument::Acoustic, 40, 88);
        Bank(Instrument::Bass, 28, 67);
        Bank(Instrument::Electro, 40, 88);
        Bank(Instrument::Rock, 40, 88);
        background = scene.CreateObject("Background")->AddComponent<platform::Image>();
        hubObject = scene.CreateObject("GameManager");
        hubObject->SetActive(false);
        hub = hubObject->AddComponent<GameManager>();
        hub->soundList = {banks[0], banks[1], banks[2], banks[3]};
        hub->background = background;
    }

    void TearDown() override {
        platform::ThreadPool::Shared().WaitIdle();
        scenes::ResetRunState();
    }

    // Banks by instrument number; each has its own two pictures.
    void Bank(Instrument instrument, int low, int high) {
        std::vector<std::shared_ptr<platform::AudioClip>> clips;
        for (int note = low; note <= high; ++note)
            clips.push_back(audiotest::Constant(note, 64, 0.1f));
        auto* bank = audio->AddComponent<WatchedBank>(
            instrument, std::move(clips), platform::Sprite::FromImage(platform::Bitmap(1, 1)),
            platform::Sprite::FromImage(platform::Bitmap(1, 1)));
        banks[static_cast<std::size_t>(instrument)] = bank;
    }

    WatchedBank* BankOf(Instrument instrument) const {
        return banks[static_cast<std::size_t>(instrument)];
    }

    // Creates the hub and runs its first frame.
    void Start() {
        hubObject->SetActive(true);
        Frame();
    }

    void Frame() { loop.Frame(1.0f / 60.0f); }

    // Waits for the pool to time the songs selected so far and delivers the
    // results.
    void FinishLoads() {
        platform::ThreadPool::Shared().WaitIdle();
        Frame();
    }

    static std::shared_ptr<Track> SongTrack(const std::string& name, std::vector<std::uint8_t> ta) {
        auto track = std::make_shared<Track>();
        track->name = name;
        track->ta = std::move(ta);
        return track;
    }

    // 120 beats per minute, 480 ticks a quarter: notes 52 and 60 (and 30,
    // which folds up into the bank's range) a quarter apart.
    static std::vector<std::uint8_t> ThreeNotes() {
        using namespace songtest;
        return Song(
            480, {songtest::Track({Tempo(0, 500000), NoteOn(0, 52), NoteOff(480, 52), NoteOn(0, 60),
                                   NoteOff(480, 60), NoteOn(0, 30), NoteOff(480, 30)})});
    }

    platform::MainLoop loop;
    platform::AudioMixer mixer;
    platform::GameObject* audio = nullptr;
    Midi::MIDIPlayer* player = nullptr;
    std::array<WatchedBank*, 4> banks{};
    platform::Image* background = nullptr;
    platform::GameObject* hubObject = nullptr;
    GameManager* hub = nullptr;
};

// The tests that load songs: the timing runs on the shared pool.
using GameManagerLoadThreaded = GameManagerWiringTest;

TEST_F(GameManagerWiringTest, AtCreationTheScreenNeverSleepsAndTheScreenControllerIsHandedTheHub) {
    platform::Application::SetSleepTimeout(platform::Application::SLEEP_SYSTEM);
    platform::Application::SetTargetFrameRate(30);
    auto* screens = platform::SceneManager::Current().CreateObject("UI")->AddComponent<ui::UI>();
    hub->ui = screens;
    hubObject->SetActive(true);
    EXPECT_EQ(platform::Application::SleepTimeout(), platform::Application::SLEEP_NEVER);
    EXPECT_EQ(platform::Application::TargetFrameRate(), 60);
    EXPECT_EQ(GameManager::instance, hub);
    EXPECT_EQ(screens->game, hub);
}

TEST_F(GameManagerWiringTest, AtStartUpTheAcousticBankIsActiveWithItsPictureAndSong2IsOff) {
    Midi::MIDIPlayer::song2.store(true);
    Start();
    EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(Instrument::Acoustic));
    EXPECT_EQ(background->sprite, BankOf(Instrument::Acoustic)->sprite());
    EXPECT_EQ(background->sprite, BankOf(Instrument::Acoustic)->casual);
    EXPECT_FALSE(Midi::MIDIPlayer::song2.load());
}

TEST_F(GameManagerWiringTest, TheInstrumentPicksItsBankAndPicture) {
    Start();
    for (Instrument instrument :
         {Instrument::Bass, Instrument::Rock, Instrument::Electro, Instrument::Acoustic}) {
        SCOPED_TRACE(static_cast<int>(instrument));
        GameManager::guitar.Set(instrument);
        EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(instrument));
        EXPECT_EQ(background->sprite, BankOf(instrument)->casual);
    }
}

TEST_F(GameManagerWiringTest, OnlySong2ModeTurnsOnTheStringEnvelopes) {
    Start();
    struct Case {
        GameManager::Mode mode;
        bool song2;
    };
    const Case cases[] = {{GameManager::Mode::Song2, true},
                          {GameManager::Mode::Melody, false},
                          {GameManager::Mode::Song2, true},
                          {GameManager::Mode::Chords, false},
                          {GameManager::Mode::Song, false}};
    for (const Case& c : cases) {
        GameManager::mode.Set(c.mode);
        EXPECT_EQ(Midi::MIDIPlayer::song2.load(), c.song2) << static_cast<int>(c.mode);
    }
}

TEST_F(GameManagerWiringTest, EnteringTheGameScreenResetsTheInstrumentToAcoustic) {
    Start();
    GameManager::guitar.Set(Instrument::Electro);
    GameManager::scene.Set(GameManager::Scene::Select);
    EXPECT_EQ(GameManager::guitar.Value(), Instrument::Electro);
    GameManager::scene.Set(GameManager::Scene::Play);
    EXPECT_EQ(GameManager::guitar.Value(), Instrument::Acoustic);
    EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(Instrument::Acoustic));
    EXPECT_EQ(background->sprite, BankOf(Instrument::Acoustic)->casual);
}

TEST_F(GameManagerWiringTest, TheInterfaceVolumeSetsTheUiLevelExceptWhileRecording) {
    platform::AudioMixer& main = platform::AudioMixer::Main();
    const auto ui = [&main] {
        float db = 1.0f;
        EXPECT_TRUE(main.GetFloat("Ui", &db));
        return db;
    };
    Start();
    EXPECT_EQ(ui(), 0.0f);  // the stored setting: none, full volume
    catalog::Settings::uiVolume.Set(0.5f);
    EXPECT_NEAR(ui(), -6.0206f, 1e-3f);
    // A take keeps the interface silent; a change meanwhile waits for its end.
    Recorder::state.Set(Recorder::State::Rec);
    main.SetFloat("Ui", platform::AudioMixer::SILENT_DB);
    catalog::Settings::uiVolume.Set(0.25f);
    EXPECT_EQ(ui(), platform::AudioMixer::SILENT_DB);
    Recorder::state.Set(Recorder::State::Idle);
    EXPECT_NEAR(ui(), -12.0412f, 1e-3f);
    catalog::Settings::uiVolume.Set(0.0f);
    EXPECT_EQ(ui(), platform::AudioMixer::SILENT_DB);
    catalog::Settings::uiVolume.Set(1.0f);
    EXPECT_EQ(ui(), 0.0f);
}

TEST_F(GameManagerWiringTest, AnInstrumentWithoutABankIsLoggedOnceAndTheActiveBankStays) {
    hub->soundList = {BankOf(Instrument::Acoustic), BankOf(Instrument::Bass)};
    Start();
    platform::Log::Capture log;
    GameManager::guitar.Set(Instrument::Rock);
    EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(Instrument::Acoustic));
    EXPECT_EQ(background->sprite, BankOf(Instrument::Acoustic)->casual);
    GameManager::guitar.Set(Instrument::Bass);
    GameManager::guitar.Set(Instrument::Rock);
    EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(Instrument::Bass));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"no sample bank", "Rock"}));
}

TEST_F(GameManagerLoadThreaded, ASelectedTrackLoadsDecodesAndNotifiesEveryTime) {
    Start();
    std::vector<Midi::MIDIPlayer*> notified;
    auto sub = GameManager::loaded.Subscribe([&](Midi::MIDIPlayer* p) { notified.push_back(p); });
    notified.clear();

    GameManager::track.Set(SongTrack("first", ThreeNotes()));
    EXPECT_TRUE(notified.empty());  // the timing is still on its way
    FinishLoads();
    ASSERT_EQ(notified, std::vector<Midi::MIDIPlayer*>{player});
    std::vector<std::uint8_t> notes;
    for (const platform::SongEvent& e : *player->NoteOn()) notes.push_back(e.note);
    EXPECT_EQ(notes, (std::vector<std::uint8_t>{52, 60, 42}));
    EXPECT_EQ(player->NoteOn()->at(1).time, 22050u);
    for (std::uint8_t note : notes) EXPECT_TRUE(BankOf(Instrument::Acoustic)->IsCached(note));

    // The same mixer again: heard all the same.
    GameManager::track.Set(SongTrack("second", ThreeNotes()));
    FinishLoads();
    EXPECT_EQ(notified.size(), 2u);
    sub.Dispose();
}

// Loads run side by side on the pool and end in any order: only the latest
// selection replaces the song and is notified. The long song chosen first
// takes far longer to merge than the short one chosen after it.
TEST_F(GameManagerLoadThreaded, TheLatestSelectionWinsWhicheverLoadEndsLast) {
    Start();
    std::vector<songtest::Event> events{songtest::Tempo(0, 500000)};
    for (int i = 0; i < 60000; ++i) {
        events.push_back(songtest::NoteOn(i == 0 ? 0 : 10, 64));
        events.push_back(songtest::NoteOff(10, 64));
    }
    int notified = 0;
    auto sub = GameManager::loaded.Subscribe([&] { ++notified; });
    notified = 0;

    GameManager::track.Set(SongTrack("long", songtest::Song(480, {songtest::Track(events)})));
    GameManager::track.Set(SongTrack("short", ThreeNotes()));
    FinishLoads();
    FinishLoads();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(player->NoteOn()->size(), 3u);
    sub.Dispose();
}

// The audio thread is handed a song's notes only once they can sound: while
// the bank decodes them, the list it sees is still the previous one.
TEST_F(GameManagerLoadThreaded, ASongsNotesAreDecodedBeforeTheAudioThreadSeesThem) {
    Start();
    BankOf(Instrument::Acoustic)->visibleNoteOns.clear();
    GameManager::track.Set(SongTrack("song", ThreeNotes()));
    FinishLoads();
    EXPECT_EQ(BankOf(Instrument::Acoustic)->visibleNoteOns, std::vector<std::size_t>{0});
    EXPECT_EQ(player->NoteOn()->size(), 3u);
}

// A song is timed for the output rate of the mixer it plays on.
TEST_F(GameManagerLoadThreaded, ASongIsTimedForItsOwnMixersRate) {
    mixer.Start(48000, 256);
    Start();
    GameManager::track.Set(SongTrack("song", ThreeNotes()));
    FinishLoads();
    mixer.Stop();
    ASSERT_EQ(player->NoteOn()->size(), 3u);
    EXPECT_EQ(player->NoteOn()->at(1).time, 24000u);  // a quarter at 120 bpm: 0.5 s
}

// The pool prepares a song without reaching any mixer; the mixer gone by the
// time the song is ready gets nothing, and the load says why.
TEST_F(GameManagerLoadThreaded, AMixerGoneDuringALoadIsLeftAlone) {
    Start();
    int notified = 0;
    auto sub = GameManager::loaded.Subscribe([&] { ++notified; });
    notified = 0;
    platform::Log::Capture log;
    // Every worker held, so the load queued behind them cannot end before
    // the mixer goes.
    platform::ThreadPool& pool = platform::ThreadPool::Shared();
    std::latch release(1);
    for (std::size_t i = 0; i < pool.WorkerCount(); ++i)
        pool.Submit([&release] { release.wait(); });
    GameManager::track.Set(SongTrack("song", ThreeNotes()));
    platform::GameObject::Destroy(audio);
    Frame();
    release.count_down();
    FinishLoads();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(Midi::MIDIPlayer::instance, nullptr);
    EXPECT_TRUE(log.Contains({"song", "voice mixer has gone"}));
    sub.Dispose();
}

TEST_F(GameManagerLoadThreaded, ATrackThatCannotLoadLeavesThePreviousSong) {
    Start();
    GameManager::track.Set(SongTrack("good", ThreeNotes()));
    FinishLoads();
    const auto before = player->NoteOn();
    int notified = 0;
    auto sub = GameManager::loaded.Subscribe([&] { ++notified; });
    notified = 0;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> ta;
        const char* logged;  // nullptr: nothing logged
    };
    std::vector<std::uint8_t> smpte = ThreeNotes();
    smpte[12] = 0xE7;  // division: -25 frames a second
    smpte[13] = 40;
    const Case cases[] = {
        {"no MIDI file", {}, nullptr},
        {"broken", {'M', 'T', 'h', 'd', 0, 0}, "cannot be read"},
        {"timed in frames", smpte, "SMPTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Log::Capture log;
        GameManager::track.Set(SongTrack(c.name, c.ta));
        FinishLoads();
        EXPECT_EQ(notified, 0);
        EXPECT_EQ(player->NoteOn(), before);
        if (c.logged) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains({c.name, c.logged}));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
    sub.Dispose();
}

TEST_F(GameManagerLoadThreaded, ANewBankDecodesTheLoadedSongUnlessBassIsInvolved) {
    Start();
    GameManager::track.Set(SongTrack("song", ThreeNotes()));
    FinishLoads();
    const std::vector<std::uint8_t> notes{52, 60, 42};

    GameManager::guitar.Set(Instrument::Electro);
    for (std::uint8_t note : notes) EXPECT_TRUE(BankOf(Instrument::Electro)->IsCached(note));
    GameManager::guitar.Set(Instrument::Bass);
    EXPECT_EQ(BankOf(Instrument::Bass)->CachedCount(), 0);
    GameManager::guitar.Set(Instrument::Rock);
    EXPECT_EQ(BankOf(Instrument::Rock)->CachedCount(), 0);
    GameManager::guitar.Set(Instrument::Electro);
    GameManager::guitar.Set(Instrument::Rock);
    EXPECT_EQ(BankOf(Instrument::Rock)->CachedCount(), 3);
}

TEST_F(GameManagerWiringTest,
       OpeningTheTrackListAChangeOfInstrumentOrLeavingPlayCancelsARecording) {
    Start();
    using Scene = GameManager::Scene;
    struct Case {
        const char* name;
        Scene from;
        Recorder::State before;
        void (*event)();
        Recorder::State after;
    };
    const Case cases[] = {
        {"track list, recording", Scene::Play, Recorder::State::Rec,
         [] { catalog::Tracklist::onEnable.Publish(); }, Recorder::State::Idle},
        {"track list, ready to share", Scene::Play, Recorder::State::ShareReady,
         [] { catalog::Tracklist::onEnable.Publish(); }, Recorder::State::ShareReady},
        {"instrument button, recording", Scene::Play, Recorder::State::Rec,
         [] { ui::PlayUI::guitar.Publish(); }, Recorder::State::Idle},
        {"leaving the game screen, converting", Scene::Play, Recorder::State::Convert,
         [] { GameManager::scene.Set(Scene::Start); }, Recorder::State::Idle},
        {"entering the game screen", Scene::Select, Recorder::State::Rec,
         [] { GameManager::scene.Set(Scene::Play); }, Recorder::State::Rec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::scene.Set(c.from);
        Recorder::state.Set(c.before);
        c.event();
        EXPECT_EQ(Recorder::state.Value(), c.after);
    }
}

TEST_F(GameManagerWiringTest, ADestroyedHubStopsReacting) {
    Start();
    platform::GameObject::Destroy(hubObject);
    Frame();
    EXPECT_EQ(GameManager::instance, nullptr);
    GameManager::guitar.Set(Instrument::Rock);
    EXPECT_EQ(Midi::MIDIPlayer::inst.load(), BankOf(Instrument::Acoustic));
}

}  // namespace

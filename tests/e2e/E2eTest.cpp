// End-to-end runs of the game: each *.script of this folder goes through the
// real headless runner (in this process, after scenes::RegisterAll) from a
// fresh data folder, and the run's exit code and, where it matters, its
// audio (--audio-out) are checked.
//
// The runs start the ads SDK's event thread and the shared pool, hence the
// suite's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <iostream>
#include "ads/AdManager.h"
#include "audio/GStringsExtensions.h"
#include "audio/MIDIPlayer.h"
#include "audio/SongBytes.h"
#include "audio/tools/SongTool.h"
#include "catalog/MelodyItem.h"
#include "catalog/Tracklist.h"
#include "consent/PolicyManager.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "game/Strings.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/TempDir.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/CommandLine.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/render/Bitmap.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playalong/Dot.h"
#include "playalong/PlayEngine.h"
#include "scenes/GameReset.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "support/AudioAnalysis.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;

constexpr int RATE = 44100;

fs::path ScriptFile(const std::string& name) {
    return fs::path(FRETLINE_SOURCE_DIR) / "tests" / "e2e" / name;
}

// The left channel of a 16-bit stereo WAV file.
struct Audio {
    std::vector<float> left;
    int rate = 0;

    // Seconds from the end of the run to frame index.
    std::size_t FromEnd(double seconds) const {
        const auto back = static_cast<std::size_t>(seconds * rate);
        return back > left.size() ? 0 : left.size() - back;
    }
};

Audio ReadWav(const fs::path& file) {
    testutil::LeftChannel channel = testutil::ReadLeftChannel(file);
    Audio audio;
    audio.left = std::move(channel.samples);
    audio.rate = channel.rate;
    return audio;
}

double Magnitude(const Audio& audio, std::size_t from, std::size_t n, double frequency) {
    return testutil::Magnitude(audio.left, audio.rate, from, n, frequency);
}

double Rms(const Audio& audio, std::size_t from, std::size_t n) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = from; i < from + n && i < audio.left.size(); ++i, ++count)
        sum += static_cast<double>(audio.left[i]) * audio.left[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

class GameScriptThreaded : public ::testing::Test {
  protected:
    void SetUp() override { Restart(); }
    void TearDown() override { gametest::ResetGame(); }

    // Runs the script `name` of this folder with the test's data folder
    // (fresh at the test's start, kept between its runs); with
    // `audio`, the run's sound goes to wav().
    // `language`, when given, is the run's --lang.
    // `shots`, when given, is the run's --screenshot-dir.
    int Run(const std::string& name, bool audio = false, const std::string& language = "",
            const fs::path& shots = {}) {
        if (acceptedBefore) AcceptPolicy();
        std::vector<std::string> args = {"--headless", "--script", ScriptFile(name).string(),
                                         "--data-dir", dataDir().string()};
        if (audio) {
            args.push_back("--audio-out");
            args.push_back(wav().string());
        }
        if (!language.empty()) {
            args.push_back("--lang");
            args.push_back(language);
        }
        if (!shots.empty()) {
            args.push_back("--screenshot-dir");
            args.push_back(shots.string());
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        auto parsed = platform::CommandLine::Parse(args);
        EXPECT_TRUE(parsed.line) << parsed.error;
        if (!parsed.line) return -1;
        std::ostringstream err;
        const int code = platform::HeadlessRunner::Run(*parsed.line, err);
        printed = err.str();
        return code;
    }

    fs::path wav() const { return _tmp / "run.wav"; }
    fs::path dataDir() const { return _tmp / "data"; }

    // The game's statics back to start-up between two runs of one test; the
    // data folder stays.
    static void Restart() {
        gametest::ResetGame();
        scenes::RegisterAll();
    }

    // The text of a label of the scene the last run left.
    static std::string TextOf(const char* path) {
        platform::GameObject* object = platform::SceneManager::Current().FindByPath(path);
        auto* text = object ? object->GetComponent<platform::Text>() : nullptr;
        return text ? text->text : "<no label " + std::string(path) + ">";
    }

    // The game's own binary started on `script` with the test's data folder,
    // what it prints going to `log` (shown when the run goes wrong).
    pid_t SpawnGame(const fs::path& script, const std::string& log) {
        const fs::path game = fs::path(FRETLINE_BINARY_DIR) / "fretline";
        EXPECT_TRUE(fs::exists(game)) << game;
        const std::string scriptName = script.string();
        const std::string data = dataDir().string();
        std::vector<const char*> argv = {game.c_str(), "--headless", "--script", scriptName.c_str(),
                                         "--data-dir", data.c_str(), nullptr};
        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init(&output);
        posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&output, 1, 2);
        pid_t pid = 0;
        // 0 when it could not start (never a pid to signal).
        if (posix_spawn(&pid, game.c_str(), &output, nullptr, const_cast<char**>(argv.data()),
                        environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&output);
        return pid;
    }

    // The privacy policy accepted in the data folder's store, as an earlier
    // run would have left it: the scripts start on the menu, not on the gate.
    void AcceptPolicy() {
        fs::create_directories(dataDir());
        ASSERT_TRUE(platform::PlayerPrefs::Open(dataDir() / platform::PlayerPrefs::FILE_NAME));
        platform::PlayerPrefs::SetInt(consent::PolicyManager::PREFS_KEY, 1);
        platform::PlayerPrefs::ResetRunState();
    }
    // Off for the runs that go through the gate themselves.
    bool acceptedBefore = true;
    // More options for the runs.
    std::vector<std::string> extraArgs;

    // String values in the data folder's store before a run, as an earlier
    // run of the game would have left them.
    void Store(std::initializer_list<std::pair<const char*, const char*>> values) {
        fs::create_directories(dataDir());
        ASSERT_TRUE(platform::PlayerPrefs::Open(dataDir() / platform::PlayerPrefs::FILE_NAME));
        for (const auto& [key, value] : values) platform::PlayerPrefs::SetString(key, value);
        platform::PlayerPrefs::ResetRunState();
    }

    testutil::TempDir _tmp;
    std::string printed;
};

// The strum scripts' windows, counted back from the end of the run (see
// chords_strum.script): a second of the ringing chord, and the tail after
// the back key has left the game screen and the voices have faded.
constexpr double CHORD_FROM_END = 2.45;
constexpr double TAIL_FROM_END = 1.0;
constexpr std::size_t TAIL_FRAMES = RATE * 8 / 10;

constexpr std::array<int, 5> AM = {45, 52, 57, 60, 64};
// The notes of f on the four upper strings, and those strings open: the
// lower strings' fundamentals are weak in the samples.
constexpr std::array<int, 4> F_UPPER = {53, 57, 60, 65};
constexpr std::array<int, 4> OPEN_UPPER = {50, 55, 59, 64};
// Its notes above the low A, whose fundamental is weak in the samples (a
// twentieth of the others') and lost in a pitch shift.
constexpr std::array<int, 4> AM_UPPER = {52, 57, 60, 64};

// The smallest magnitude among the notes `notes` shifted by `semitones`,
// each checked to be a peak: three times its neighbours half a semitone
// away.
template <std::size_t N>
double WeakestPeak(const Audio& audio, std::size_t from, const std::array<int, N>& notes,
                   double semitones = 0.0) {
    double weakest = 1e300;
    for (int note : notes) {
        const double pitch = note + semitones;
        const double at = Magnitude(audio, from, RATE, testutil::NoteHz(pitch));
        const double below = Magnitude(audio, from, RATE, testutil::NoteHz(pitch - 0.5));
        const double above = Magnitude(audio, from, RATE, testutil::NoteHz(pitch + 0.5));
        EXPECT_GT(at, 3 * std::max(below, above)) << "no peak at note " << pitch;
        weakest = std::min(weakest, at);
    }
    return weakest;
}

// The strum of am: the chord's five notes sound, the open low E (string 0,
// left out of am) does not; leaving the game screen fades them all out.
TEST_F(GameScriptThreaded, AStrumOfAmSoundsItsFiveNotesAndNotTheLowString) {
    ASSERT_EQ(Run("chords_strum.script", true), 0) << printed;
    const Audio audio = ReadWav(wav());
    ASSERT_EQ(audio.rate, RATE);
    ASSERT_GT(audio.left.size(), static_cast<std::size_t>((CHORD_FROM_END + 1.0) * RATE));

    const std::size_t from = audio.FromEnd(CHORD_FROM_END);
    const double weakest = WeakestPeak(audio, from, AM);
    for (double note : {40.0, 39.5, 40.5}) {
        EXPECT_LT(Magnitude(audio, from, RATE, testutil::NoteHz(note)), weakest / 10)
            << "string 0 sounds (note " << note << ")";
    }
    const double chord = Rms(audio, from, RATE);
    EXPECT_GT(chord, 0.01);
    EXPECT_LT(Rms(audio, audio.FromEnd(TAIL_FROM_END), TAIL_FRAMES), chord / 1000)
        << "the voices ring on after the game screen was left";
}

// With the pitch slider at +0.155 the notes of the strum sound 2.5 semitones
// higher (a ratio of 1.155): each shifted note is a peak, and what is left
// at the unshifted notes is a small fraction of it.
TEST_F(GameScriptThreaded, ThePitchSliderShiftsTheStrum) {
    ASSERT_EQ(Run("fx_pitch.script", true), 0) << printed;
    const Audio audio = ReadWav(wav());
    const std::size_t from = audio.FromEnd(CHORD_FROM_END);
    const double semitones = 12.0 * std::log2(1.155);
    WeakestPeak(audio, from, AM_UPPER, semitones);
    double shifted = 0, unshifted = 0;
    for (int note : AM_UPPER) {
        shifted += Magnitude(audio, from, RATE, testutil::NoteHz(note + semitones));
        unshifted += Magnitude(audio, from, RATE, testutil::NoteHz(note));
    }
    EXPECT_LT(unshifted, shifted / 10) << "the strum still sounds at its own pitch";
}

// With the reverb slider at its top (a decay of 4 s) the chord rings on
// after the voices have faded out.
TEST_F(GameScriptThreaded, TheReverbSliderLeavesATailAfterTheNotes) {
    ASSERT_EQ(Run("fx_reverb.script", true), 0) << printed;
    const Audio audio = ReadWav(wav());
    const double chord = Rms(audio, audio.FromEnd(CHORD_FROM_END), RATE);
    EXPECT_GT(chord, 0.01);
    // Without reverb the tail is below a thousandth of the chord (see the
    // strum above); a 4 s decay keeps it within about 20 dB.
    EXPECT_GT(Rms(audio, audio.FromEnd(TAIL_FROM_END), TAIL_FRAMES), chord / 20)
        << "no reverb tail";
}

// The back key walks back to the menu one step a press (the effects panel,
// the choose screen, the game screen) and quits from the menu, which ends
// the run with exit code 0 before the script's last line.
TEST_F(GameScriptThreaded, TheBackKeyWalksBackToTheMenuAndQuits) {
    EXPECT_EQ(Run("back_key.script"), 0) << printed;
    EXPECT_TRUE(platform::Application::QuitRequested());
    EXPECT_EQ(platform::Application::ExitCode(), 0);
    EXPECT_EQ(printed.find("Canvas/Nowhere"), std::string::npos) << printed;
}

// Screen and instrument changes count on one counter; the 2nd, 4th and 6th
// offer an interstitial, pressing the chosen instrument is no change. The
// player has unlocked the instruments in an earlier run.
TEST_F(GameScriptThreaded, EverySecondChangeOffersAnInterstitial) {
    Store({{"inited", "True"}, {"Bass", "unlock"}, {"Electric", "unlock"}});
    EXPECT_EQ(Run("interstitials.script"), 0) << printed;
    ASSERT_NE(ads::AdManager::instance, nullptr);
    EXPECT_EQ(ads::AdManager::instance->loadingsCount, 6);
}

// With no paid ad the SDK serves the game's house ads: the banner's line
// moves on every 30 s of the frame clock and names the still locked bass;
// the interstitial is a tip card with its picture, and the rewarded video
// shows what it unlocks (a chord on a neck, an instrument's picture).
TEST_F(GameScriptThreaded, HouseAdsChangeTheBannerLineEvery30sShowATipAndShowcaseTheReward) {
    EXPECT_EQ(Run("house_ads.script"), 0) << printed;
}

// From a fresh install: the badge of the locked chord f opens the confirm
// popup, OK plays the video to its reward, the badge goes and f plays; the
// bass unlocks the same way. A later start keeps both unlocks.
TEST_F(GameScriptThreaded, AVideoWatchedToTheRewardUnlocksForGood) {
    ASSERT_EQ(Run("locks.script", true), 0) << printed;
    const Audio audio = ReadWav(wav());
    const std::size_t from = audio.FromEnd(CHORD_FROM_END);
    const double weakest = WeakestPeak(audio, from, F_UPPER);
    for (int open : OPEN_UPPER) {
        EXPECT_LT(Magnitude(audio, from, RATE, testutil::NoteHz(open)), weakest / 10)
            << "an open string sounds (note " << open << "): f was not chosen";
    }

    Restart();
    EXPECT_EQ(Run("locks_kept.script"), 0) << printed;
}

// From a fresh install the Melody mode shows the track list with the
// guitar's tracks; the first free one is the current track, and stays so
// after a locked one was tapped and its offer closed, and after the back key
// closed the list and then left the game screen.
TEST_F(GameScriptThreaded, TheMelodyModeOpensTheTrackListWithTheFirstFreeTrackSelected) {
    EXPECT_EQ(Run("tracklist.script"), 0) << printed;
    ASSERT_NE(Guitar::GameManager::track.Value(), nullptr);
    EXPECT_EQ(Guitar::GameManager::track.Value()->name, "Ode to Joy");
    ASSERT_NE(catalog::Tracklist::instance, nullptr);
    ASSERT_FALSE(catalog::Tracklist::instance->melodyItemList.empty());
    EXPECT_EQ(catalog::Tracklist::instance->melodyItemList.front()->iconImage->sprite,
              catalog::Tracklist::selected());
}

// Own songs written into songs/ of a fresh data folder and into a --songs
// folder: listed after the catalog, one row per part, the broken file left
// out and logged by name;
// the chosen part plays to its end by itself (see own_songs.script), and
// only its notes are the song.
TEST_F(GameScriptThreaded, OwnSongsInTheDataFolderAreListedAndOneOfThemPlaysToItsEnd) {
    using songtest::Bytes;
    const auto named = [](const std::string& text, std::vector<songtest::Event> events) {
        Bytes meta{0xFF, 0x03, static_cast<std::uint8_t>(text.size())};
        meta.insert(meta.end(), text.begin(), text.end());
        events.insert(events.begin(), songtest::Event{0, meta});
        return songtest::Track(events);
    };
    const auto notes = [](std::uint8_t first, int count, std::uint8_t channel) {
        std::vector<songtest::Event> events;
        for (int i = 0; i < count; ++i) {
            const auto note = static_cast<std::uint8_t>(first + i);
            events.push_back(songtest::NoteOn(0, note, channel));
            events.push_back(songtest::NoteOff(96, note, channel));
        }
        return events;
    };
    const auto write = [this](const std::string& name, const Bytes& bytes) {
        _tmp.Write("data/songs/" + name, std::string(bytes.begin(), bytes.end()));
    };
    // One in a folder given with --songs: it follows those of the data folder.
    _tmp.Write("mine/a tune.mid", [&] {
        const Bytes tune = songtest::Song(96, {named("Little Tune", notes(50, 4, 0))});
        return std::string(tune.begin(), tune.end());
    }());
    extraArgs = {"--songs", (_tmp / "mine").string()};
    write("band.mid",
          songtest::Song(
              96, {named("Band", {songtest::Tempo(0, 600000)}), named("Guitar", notes(52, 3, 0)),
                   named("Piano", notes(60, 5, 1)), named("Drums", notes(36, 8, 9))}));
    write("broken.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6});

    platform::Log::Capture log;
    // The engine's states through the run, and its restart notices.
    std::vector<playalong::Play::State> states;
    int restarts = 0;
    platform::Subscription watchState = playalong::Play::state.AsStream().Subscribe(
        [&states](playalong::Play::State state) { states.push_back(state); });
    platform::Subscription watchRestart = playalong::Play::re.Subscribe([&] {
        if (!states.empty() && states.back() == playalong::Play::State::Idle &&
            std::find(states.begin(), states.end(), playalong::Play::State::Play) != states.end())
            ++restarts;
    });
    ASSERT_EQ(Run("own_songs.script"), 0) << printed;
    watchState.Dispose();
    watchRestart.Dispose();
    // Played by itself, then back at the start once the song had ended.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), playalong::Play::State::Idle);
    EXPECT_NE(std::find(states.begin(), states.end(), playalong::Play::State::Play), states.end());
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(log.Contains({"broken.mid", "left out", "not a MIDI file"}));
    ASSERT_NE(catalog::Tracklist::instance, nullptr);
    EXPECT_EQ(catalog::Tracklist::instance->melodyItemList.size(), 19u);
    ASSERT_NE(Guitar::GameManager::track.Value(), nullptr);
    EXPECT_EQ(Guitar::GameManager::track.Value()->name, "Band \u2014 Guitar");
    ASSERT_EQ(playalong::PlayEngine::dots.size(), 3u);
    for (const playalong::Dot* dot : playalong::PlayEngine::dots)
        EXPECT_FALSE(dot->played) << dot->gameObject().name();
    EXPECT_EQ(playalong::PlayEngine::state.Value(), playalong::Play::State::Idle);
}

// Without a video, OK ends in the "adnet_failed" toast in the system
// language and the chord stays locked.
TEST_F(GameScriptThreaded, WithoutAVideoTheToastSaysSoAndTheChordStaysLocked) {
    struct Case {
        const char* language;
        const char* toast;
    };
    for (const Case& c :
         {Case{"en", "Failed to load the video. Check internet connection"},
          Case{"ru", "Не удалось загрузить видео. Проверьте соединение с интернетом"}}) {
        SCOPED_TRACE(c.language);
        Restart();
        EXPECT_EQ(Run("locks_failed.script", false, c.language), 0) << printed;
        EXPECT_EQ(TextOf("Overlay/Toast/Text"), c.toast);
    }
}

// The game killed (SIGKILL) right after an unlock reaches the store loses
// nothing: the next start shows it.
TEST_F(GameScriptThreaded, AnUnlockSurvivesAKillRightAfterIt) {
    AcceptPolicy();
    // The run stays up after the script's unlocks, so the kill is sure to
    // find it alive however late the watcher below sees the unlock.
    const fs::path script = _tmp.Write(
        "locks-then-stay.script", testutil::ReadFile(ScriptFile("locks.script")) + "\nwait 3600\n");
    const std::string log = (_tmp / "run.log").string();
    const pid_t pid = SpawnGame(script, log);
    ASSERT_GT(pid, 0) << "the game did not start";

    // The bass is the run's second unlock; the chord f came before it. A
    // sanitizer build runs many times slower, hence the long deadline.
    const fs::path store = dataDir() / platform::PlayerPrefs::FILE_NAME;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    bool unlocked = false;
    bool ended = false;
    int status = 0;
    while (!unlocked && !ended && std::chrono::steady_clock::now() < deadline) {
        unlocked = prefstest::StoredOnDisk(store, "Bass") == "unlock";
        if (!unlocked) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(unlocked) << "the run never unlocked the bass:\n" << testutil::ReadFile(log);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended by itself:\n"
                                                                    << testutil::ReadFile(log);

    Restart();
    EXPECT_EQ(Run("locks_kept.script"), 0) << printed;
}

// ---- the Melody mode ----

// The song melody_open.script chooses.
constexpr const char* MELODY_SONG = "assets/songs/amazing-grace.mid";
constexpr int FRAME_SAMPLES = RATE / 60;

struct SongNote {
    std::uint32_t time = 0;  // samples from the song's start
    int note = 0;
    int string = 0;
};

// The song's note-ons as the game times them for the guitar (the tool's
// listing of the same load), with the tempo offset `tempo`.
std::vector<SongNote> SongNotes(double tempo = 0.0, const char* song = MELODY_SONG) {
    std::ostringstream out, err;
    const std::string file = (fs::path(FRETLINE_SOURCE_DIR) / song).string();
    EXPECT_EQ(
        Midi::SongTool::Run({"song", file, "--tempo-offset", std::to_string(tempo)}, out, err), 0)
        << err.str();
    std::istringstream lines(out.str());
    std::string header;
    std::getline(lines, header);
    std::vector<SongNote> notes;
    SongNote n;
    while (lines >> n.time >> n.note >> n.string) notes.push_back(n);
    return notes;
}

// The magnitudes of one stretch of the recording, Hann-windowed once and
// then read at any frequency (Goertzel).
class Stretch {
  public:
    Stretch(const Audio& audio, std::size_t from, std::size_t n) {
        for (std::size_t i = 0; i < n && from + i < audio.left.size(); ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                  static_cast<double>(n - 1));
            _x.push_back(audio.left[from + i] * w);
        }
        _rate = audio.rate;
    }
    double At(double hz) const {
        const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / _rate);
        double s1 = 0, s2 = 0;
        for (double x : _x) {
            const double s = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        return _x.empty() ? 0.0 : std::sqrt(std::max(power, 0.0)) / static_cast<double>(_x.size());
    }
    // A note's strength: its first three partials.
    double Note(double pitch) const {
        const double f = testutil::NoteHz(pitch);
        return At(f) + At(2 * f) / 2 + At(3 * f) / 3;
    }

  private:
    std::vector<double> _x;
    int _rate = RATE;
};

// The pitch (a fractional MIDI note, 40 … 88) of the note that starts at
// `onset`: the one whose partials grew most from the stretch before it to
// the `n` samples after it, which leaves out the notes still ringing.
double PitchOfOnset(const Audio& audio, std::size_t onset, std::size_t n) {
    const std::size_t settle = static_cast<std::size_t>(0.03 * RATE);
    const Stretch after(audio, onset + settle, n);
    const Stretch before(audio, onset > n ? onset - n : 0, std::min(n, onset));
    const auto growth = [&](double pitch) { return after.Note(pitch) - before.Note(pitch); };
    double best = 40;
    for (double p = 40; p <= 88; p += 1) best = growth(p) > growth(best) ? p : best;
    // A note struck again while it still rings grows more in its upper
    // partials than in its fundamental, which can win it the octave above;
    // a note that is really there has nothing growing an octave below.
    const auto fundamental = [&](double pitch) {
        const double f = testutil::NoteHz(pitch);
        return after.At(f) - before.At(f);
    };
    if (best - 12 >= 40 && fundamental(best - 12) > 0.1 * fundamental(best)) best -= 12;
    double fine = best;
    for (double p = best - 0.5; p <= best + 0.5; p += 0.05)
        fine = growth(p) > growth(fine) ? p : fine;
    return fine;
}

// Where the note `pitch` sets in within [from, from + span): the first
// point where its partials have made half their rise over the span.
std::size_t OnsetOf(const Audio& audio, double pitch, std::size_t from, std::size_t span) {
    constexpr std::size_t WINDOW = 2048, HOP = 147;
    std::vector<double> strength;
    for (std::size_t at = from; at + WINDOW <= from + span + WINDOW; at += HOP)
        strength.push_back(Stretch(audio, at, WINDOW).Note(pitch));
    if (strength.empty()) return from;
    const double low = strength.front();
    const double high = *std::max_element(strength.begin(), strength.end());
    std::size_t i = 0;
    while (i + 1 < strength.size() && strength[i] - low < (high - low) / 2) ++i;
    // The window's end: the note is heard by then.
    return from + i * HOP + WINDOW;
}

// Script lines after melody_open.script, with the frames they take (a tap
// two, a wait its length in whole frames) and the note each tap must sound
// from the frame it starts.
struct Played {
    struct Tap {
        std::int64_t frame;
        int note;
    };
    std::string text;
    std::int64_t frames = 0;
    std::vector<Tap> taps;

    void TapString(int string, int note) {
        taps.push_back({frames, note});
        text += "tap-object Canvas/Game/Strings/String" + std::to_string(string) + "\n";
        frames += 2;
    }
    void Line(const std::string& line, std::int64_t took = 0) {
        text += line + "\n";
        frames += took;
    }
    void WaitFrames(std::int64_t count) {
        std::ostringstream line;
        line.precision(9);
        line << std::fixed << "wait " << static_cast<double>(count) / 60.0;
        Line(line.str(), count);
    }
    void WaitSamples(std::uint32_t samples) {
        WaitFrames((samples + FRAME_SAMPLES - 1) / FRAME_SAMPLES);
    }
    // The recording's sample where the frame `frame` of these lines starts
    // (the lines run last in the run).
    std::size_t SampleOf(const Audio& audio, std::int64_t frame) const {
        return audio.FromEnd(static_cast<double>(frames - frame) * FRAME_SAMPLES / RATE);
    }
};

class MelodyScriptThreaded : public GameScriptThreaded {
  protected:
    // melody_open.script and then `played`, with the audio recorded.
    int RunMelody(const Played& played) {
        const std::string script = testutil::ReadFile(ScriptFile("melody_open.script"));
        const fs::path file = _tmp.Write("melody.script", script + played.text);
        return Run(file.string(), true);
    }
    // The note each tap of `played` started sounds at its pitch (within a
    // quarter tone) until the next tap.
    void ExpectTapsHeard(const Audio& audio, const Played& played) {
        for (std::size_t i = 0; i < played.taps.size(); ++i) {
            const std::int64_t end =
                i + 1 < played.taps.size() ? played.taps[i + 1].frame : played.frames;
            const std::size_t onset = played.SampleOf(audio, played.taps[i].frame);
            const std::size_t n = std::min<std::size_t>(
                RATE * 3 / 10,
                static_cast<std::size_t>(end - played.taps[i].frame) * FRAME_SAMPLES - RATE / 20);
            EXPECT_NEAR(PitchOfOnset(audio, onset, n), played.taps[i].note, 0.5)
                << "tap " << i << " (note " << played.taps[i].note << ")";
        }
    }
};

// Every note's string tapped in turn, each once the song waits on it, plays
// Amazing Grace to its end: each tap sounds its note, and the song goes
// back to its start, waiting on its first note with every dot fresh. On the
// first note that is neither its string's open note nor followed by the
// same note, a tap on the top string comes first: it sounds that string's
// open note, and the song waits (the right tap after it still sounds the
// waiting note, not the one after).
TEST_F(MelodyScriptThreaded, RightTapsInOrderPlayTheSongToItsEndAndAWrongOneWaits) {
    const std::vector<SongNote> notes = SongNotes();
    ASSERT_EQ(notes.size(), 33u);
    const auto& strings = GStrings::Extensions::guitar;
    std::size_t wrongAt = notes.size();
    for (std::size_t i = 0; i + 1 < notes.size() && wrongAt == notes.size(); ++i) {
        if (notes[i].note != strings[notes[i].string][0] && notes[i + 1].note != notes[i].note &&
            notes[i].string != 5)
            wrongAt = i;
    }
    ASSERT_LT(wrongAt, notes.size());
    Restart();

    Played played;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i == wrongAt) {
            played.TapString(5, strings[5][0]);
            played.WaitFrames(30);
        }
        played.TapString(notes[i].string, notes[i].note);
        // The song runs to the next note (or the end) on the frame clock.
        const std::uint32_t next = i + 1 < notes.size() ? notes[i + 1].time : 0;
        if (i + 1 < notes.size()) {
            played.WaitSamples(next - notes[i].time);
            played.WaitFrames(6);
        }
    }
    // Past the end (Amazing Grace ends on a note held six beats).
    played.WaitSamples(static_cast<std::uint32_t>(5 * RATE));
    ASSERT_EQ(RunMelody(played), 0) << printed;

    const Audio audio = ReadWav(wav());
    ExpectTapsHeard(audio, played);
    Midi::MIDIPlayer* player = playalong::PlayEngine::midiPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(playalong::PlayEngine::state.Value(), playalong::Play::State::Idle);
    EXPECT_EQ(player->sample.load(), notes[0].time);
    ASSERT_EQ(playalong::PlayEngine::dots.size(), notes.size());
    for (const playalong::Dot* dot : playalong::PlayEngine::dots)
        EXPECT_FALSE(dot->played) << dot->gameObject().name();
    for (const GStrings::String* view : Guitar::Strings::strings()) {
        EXPECT_EQ(view->image->color == GStrings::String::LIT, view->idx == notes[0].string)
            << "string " << view->idx;
    }
}

// The play button lets the song play by itself: its notes are heard without
// a tap, each at its pitch and at the song's timing; the tempo slider at
// +25 % (a tap a little past its three-quarter mark: 80 bpm + (int)(80 ×
// 0.255) = 100) brings every note in at 0.8 of its time.
TEST_F(MelodyScriptThreaded, ThePlayButtonPlaysTheSongByItselfAtTheSlidersTempo) {
    struct Case {
        const char* name;
        const char* effects;  // the effects panel's lines, before the play button
        double tempo;
    };
    const Case cases[] = {
        {"own tempo", "", 0.0},
        // The tempo track runs from x 570 to 880, at y 458 in the Melody mode.
        {"+25 %",
         "tap-object Canvas/Game/TopBar/Effects\nwait 0.25\n"
         "expect-active Popups/Effects/Panel/Sliders/Tempo\ntap 804.05 458\nkey back\nwait 0.3\n",
         0.255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SongNote> notes = SongNotes(c.tempo);
        ASSERT_GT(notes.size(), 8u);
        Restart();
        Played played;
        played.Line(c.effects);
        played.Line("expect-active Canvas/Game/TopBar/PlayControls/Play");
        const std::int64_t press = played.frames;
        played.Line("tap-object Canvas/Game/TopBar/PlayControls/Play", 2);
        played.WaitSamples(notes[8].time + RATE / 2);
        ASSERT_EQ(RunMelody(played), 0) << printed;

        const Audio audio = ReadWav(wav());
        const std::size_t start = played.SampleOf(audio, press);
        const std::size_t search = RATE / 4;
        const std::size_t first = OnsetOf(audio, notes[0].note, start, search);
        for (std::size_t i = 1; i <= 8; ++i) {
            SCOPED_TRACE("note " + std::to_string(i));
            const std::size_t due = first + notes[i].time;
            EXPECT_NEAR(
                PitchOfOnset(audio, start + notes[i].time,
                             std::min<std::size_t>(RATE * 3 / 10,
                                                   notes[i + 1].time - notes[i].time - RATE / 20)),
                notes[i].note, 0.5);
            if (notes[i].note == notes[i - 1].note) continue;
            const std::size_t heard = OnsetOf(audio, notes[i].note, due - search / 2, search);
            EXPECT_NEAR(static_cast<double>(heard) - static_cast<double>(due), 0.0, 0.02 * RATE)
                << "due " << static_cast<double>(notes[i].time) / RATE << " s after the first";
        }
    }
}

// The Song mode on the guitar after the Melody mode had a song loaded: the
// track list opens with the guitar tracks that have a backing clip, and
// only those, and selects one of them; the way back to the menu works.
TEST_F(GameScriptThreaded, TheSongModeOnTheGuitarListsTheTracksWithABacking) {
    ASSERT_EQ(Run("song_mode_list.script", true), 0) << printed;
    ASSERT_NE(catalog::Tracklist::instance, nullptr);
    std::vector<std::string> names;
    for (const catalog::MelodyItem* item : catalog::Tracklist::instance->melodyItemList) {
        ASSERT_NE(item->track, nullptr);
        EXPECT_NE(item->track->clip, nullptr) << item->track->name;
        names.push_back(item->track->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Boogie in E", "Twelve Bar Rock", "Blues in A",
                                               "Blues band", "Rock-n-roll", "Riffs 2",
                                               "Lessons Rock Rhythms", "Lesson A Minor Blues"}));
    ASSERT_NE(Guitar::GameManager::track.Value(), nullptr);
    EXPECT_NE(Guitar::GameManager::track.Value()->clip, nullptr);
}

// ---- presses during a crossfade ----

// The back key and taps during a crossfade act once, on the screen fading
// in: every section of the script leaves the menu alone on screen, and the
// run's second back key quits from the menu. Counted changes: three trips
// menu → choose → game/menu, the second cut short by the back key, and the
// last two back to the menu.
// Left-handed (switched on in the menu's settings): the string at the
// bottom of the game screen is the lowest, string 0, which sounds E2 in the
// chord e; right-handed the bottom string would sound E4, two octaves up.
TEST_F(GameScriptThreaded, LeftHandedTheLowestStringIsAtTheBottomAndSoundsThere) {
    ASSERT_EQ(Run("left_handed.script", true), 0) << printed;
    const Audio audio = ReadWav(wav());
    // Silent from the chord button's click to the pluck.
    std::size_t onset = audio.FromEnd(1.75);
    while (onset < audio.left.size() && std::abs(audio.left[onset]) < 0.02f) ++onset;
    ASSERT_LT(onset, audio.FromEnd(1.0)) << "the pluck is not heard";
    // E2, or E3 where its weak fundamental (in the samples) loses to its
    // second partial; E4 on a right-handed layout.
    const double pitch = PitchOfOnset(audio, onset, RATE / 2);
    EXPECT_TRUE(std::abs(pitch - 40.0) < 0.5 || std::abs(pitch - 52.0) < 0.5) << pitch;
}

TEST_F(GameScriptThreaded, PressesDuringACrossfadeActOnTheIncomingScreen) {
    EXPECT_EQ(Run("crossfade_back.script"), 0) << printed;
    EXPECT_TRUE(platform::Application::QuitRequested());
    EXPECT_EQ(printed.find("Canvas/Nowhere"), std::string::npos) << printed;
    EXPECT_EQ(Guitar::GameManager::scene.Value(), Guitar::GameManager::Scene::Start);
    ASSERT_NE(ads::AdManager::instance, nullptr);
    EXPECT_EQ(ads::AdManager::instance->loadingsCount, 11);
}

// A double tap counts as one press: on PLAY NOW it is one change (no
// interstitial yet), on GO its second tap chooses no chord on the game
// screen fading in.
TEST_F(GameScriptThreaded, ADoubleTapIsOneScreenChange) {
    EXPECT_EQ(Run("crossfade_double_tap_play.script"), 0) << printed;

    Restart();
    EXPECT_EQ(Run("crossfade_double_tap_go.script"), 0) << printed;
    ASSERT_NE(Guitar::Chords::Instance, nullptr);
    EXPECT_EQ(Guitar::Chords::Instance->c6, Guitar::Chords::NONE);
    ASSERT_NE(ads::AdManager::instance, nullptr);
    EXPECT_EQ(ads::AdManager::instance->loadingsCount, 2);
}

// ---- rewarded videos after the network returns ----

// OK in the confirm popup with nothing loaded asks for a video at once, so
// a player back online after a long time offline gets one moments later.
TEST_F(GameScriptThreaded, BackOnlineTheNextOkPlaysAVideo) {
    EXPECT_EQ(Run("locks_back_online.script"), 0) << printed;
    ASSERT_NE(ads::AdManager::instance, nullptr);
    EXPECT_EQ(ads::AdManager::instance->retryDelay(), ads::AdManager::RETRY_DELAY_FIRST);
}

// ---- the temporary data folder ----

// A run without --data-dir that is ended by SIGTERM or SIGINT (a shell's
// kill, Ctrl-C) removes its temporary folder and still ends by the signal.
TEST_F(GameScriptThreaded, AnInterruptedRunRemovesItsTemporaryFolder) {
    const fs::path game = fs::path(FRETLINE_BINARY_DIR) / "fretline";
    ASSERT_TRUE(fs::exists(game)) << game;
    const fs::path temp = _tmp / "temp";
    const std::string script = _tmp.Write("long.script", "wait 600\n").string();
    const std::string tmpdir = "TMPDIR=" + temp.string();
    std::vector<const char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    }
    env.push_back(tmpdir.c_str());
    env.push_back(nullptr);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all(temp);
        fs::create_directories(temp);
        std::vector<const char*> argv = {game.c_str(), "--headless", "--script", script.c_str(),
                                         nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, game.c_str(), nullptr, nullptr, const_cast<char**>(argv.data()),
                              const_cast<char**>(env.data())),
                  0);
        // The folder is made once the script has been read; a sanitizer
        // build starts many times slower.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (fs::is_empty(temp) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(fs::is_empty(temp)) << "the run made no temporary folder";
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(fs::is_empty(temp)) << fs::directory_iterator(temp)->path();
    }
}

}  // namespace

namespace {

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A run stopped by a signal (Ctrl-C, a CI timeout) leaves an --audio-out
// file whose header tells what it holds, short of at most the last write.
TEST_F(GameScriptThreaded, ARunStoppedByASignalLeavesAWavThatSaysWhatItHolds) {
    const fs::path game = fs::path(FRETLINE_BINARY_DIR) / "fretline";
    const std::string script = _tmp.Write("long.script", "wait 3600\n").string();
    const std::string data = dataDir().string();
    const std::string out = wav().string();
    std::vector<const char*> argv = {game.c_str(),   "--headless", "--script",
                                     script.c_str(), "--data-dir", data.c_str(),
                                     "--audio-out",  out.c_str(),  nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, game.c_str(), nullptr, nullptr, const_cast<char**>(argv.data()), environ),
        0);
    // A sanitizer build runs many times slower, hence the long deadline.
    constexpr std::uintmax_t WRITTEN = 256 * 1024;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline &&
           !(fs::file_size(wav(), ec) > WRITTEN && !ec))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;

    const std::string bytes = testutil::ReadFile(wav());
    ASSERT_GT(bytes.size(), WRITTEN);
    ASSERT_EQ(bytes.substr(0, 4), "RIFF");
    ASSERT_EQ(bytes.substr(8, 4), "WAVE");
    // One frame's pull: 735 stereo 16-bit frames.
    constexpr std::size_t ONE_WRITE = 735 * 4;
    EXPECT_LE(bytes.size() - 8 - Le32(bytes, 4), ONE_WRITE);
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && bytes.substr(at, 4) != "data") at += 8 + Le32(bytes, at + 4);
    ASSERT_LE(at + 8, bytes.size()) << "no data chunk";
    const std::size_t held = bytes.size() - at - 8;
    EXPECT_GT(Le32(bytes, at + 4), 0u);
    EXPECT_LE(Le32(bytes, at + 4), held);
    EXPECT_LE(held - Le32(bytes, at + 4), ONE_WRITE);
}

}  // namespace

namespace {

using platform::Bitmap;

Bitmap ReadPng(const fs::path& file) {
    const std::string bytes = testutil::ReadFile(file);
    auto bitmap = Bitmap::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                 file.string().c_str());
    return bitmap ? *bitmap : Bitmap();
}

// The strings of the menu's neck whose middle rows differ between two
// screenshots. The rows come from the strings' rects in the scene the run
// left (the strings are back at rest by then).
std::set<int> StringsMoved(const Bitmap& rest, const Bitmap& shot) {
    std::set<int> moved;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "Canvas/Menu/Neck/String" + std::to_string(i);
        auto* rect = platform::SceneManager::Current()
                         .FindByPath(path)
                         ->GetComponent<platform::RectTransform>();
        const auto middle = rect->LocalToScreen(rect->GetRect().Center());
        if (!middle) continue;
        const int y0 = static_cast<int>(middle->y);
        const int x0 = static_cast<int>(middle->x);
        for (int y = y0 - 3; y <= y0 + 3; ++y) {
            for (int x = x0 - 250; x <= x0 + 250; ++x) {
                if (rest.Pixel(x, y) != shot.Pixel(x, y)) moved.insert(i);
            }
        }
    }
    return moved;
}

TEST_F(GameScriptThreaded, TheIntroShakesTheStringsInItsPatternAndItsSoundFadesOnPlayNow) {
    const fs::path shots = _tmp / "shots";
    AcceptPolicy();
    auto parsed = platform::CommandLine::Parse(
        {"--headless", "--script", ScriptFile("intro.script").string(), "--data-dir",
         dataDir().string(), "--audio-out", wav().string(), "--screenshot-dir", shots.string()});
    ASSERT_TRUE(parsed.line) << parsed.error;
    std::ostringstream err;
    ASSERT_EQ(platform::HeadlessRunner::Run(*parsed.line, err), 0) << err.str();

    const Bitmap rest = ReadPng(shots / "rest.png");
    ASSERT_FALSE(rest.Empty());
    const struct {
        const char* moment;
        std::set<int> strings;
    } moments[] = {{"run", {3}}, {"second", {2, 3}}, {"all", {0, 1, 2, 3, 4, 5}}};
    for (const auto& m : moments) {
        std::set<int> moved;
        for (const char* frame : {"-a.png", "-b.png"}) {
            for (int i : StringsMoved(rest, ReadPng(shots / (std::string(m.moment) + frame))))
                moved.insert(i);
        }
        EXPECT_EQ(moved, m.strings) << m.moment;
    }

    // The sound: G3 of the first pluck at 0.5 s, the last chord ringing at
    // 3.6 s, and after PLAY NOW (3.65 s), the menu's fade-out (0.15 s) and
    // the sound's (0.5 s), nothing of it.
    const Audio audio = ReadWav(wav());
    const auto at = [&](double seconds) { return static_cast<std::size_t>(seconds * RATE); };
    const double g3 = testutil::NoteHz(55);
    const std::size_t window = RATE * 3 / 10;
    const double before = Magnitude(audio, at(0.1), window, g3);
    const double first = Magnitude(audio, at(0.55), window, g3);
    const double ringing = Magnitude(audio, at(3.3), window, g3);
    const double after = Magnitude(audio, at(4.45), window, g3);
    EXPECT_GT(first, 20 * before);
    EXPECT_GT(ringing, 20 * before);
    EXPECT_LT(after, ringing / 20);
}

TEST_F(GameScriptThreaded, TheBackKeyDuringAnEntranceWorksAndTheScreenComesBackLive) {
    EXPECT_EQ(Run("entrance_back.script"), 0) << printed;
}

// The decoded recording: its frame count, channels and left channel.
struct Decoded {
    long frames = 0;
    int channels = 0;
    Audio audio;
};

Decoded DecodeMp3(const fs::path& file) {
    Decoded decoded;
    SF_INFO info{};
    SNDFILE* mp3 = sf_open(file.c_str(), SFM_READ, &info);
    EXPECT_NE(mp3, nullptr) << file << ": " << sf_strerror(nullptr);
    if (!mp3) return decoded;
    decoded.channels = info.channels;
    decoded.audio.rate = info.samplerate;
    std::vector<float> portion(4096 * static_cast<std::size_t>(info.channels));
    for (sf_count_t n; (n = sf_readf_float(mp3, portion.data(), 4096)) > 0;) {
        for (sf_count_t i = 0; i < n; ++i)
            decoded.audio.left.push_back(portion[static_cast<std::size_t>(i * info.channels)]);
        decoded.frames += n;
    }
    sf_close(mp3);
    return decoded;
}

// Three seconds of strumming am recorded in the Chords mode: the MP3, read
// by libsndfile's decoder, lasts as long as the WAV it came from, in stereo,
// and holds the chord.
TEST_F(GameScriptThreaded, ARecordingOfAStrumConvertsToAnMp3ThatHoldsTheChord) {
    ASSERT_EQ(Run("record_share.script"), 0) << printed;
    const fs::path recordings = dataDir() / "recordings";
    const std::string wav = testutil::ReadFile(recordings / "recording.wav");
    ASSERT_GT(wav.size(), 44u);
    const long wavFrames = static_cast<long>(Le32(wav, 40) / 4);
    EXPECT_NEAR(static_cast<double>(wavFrames) / RATE, 3.1, 0.2);
    const Decoded mp3 = DecodeMp3(recordings / "recording.mp3");
    EXPECT_EQ(mp3.channels, 2);
    EXPECT_EQ(mp3.audio.rate, RATE);
    EXPECT_NEAR(static_cast<double>(mp3.frames), static_cast<double>(wavFrames), 1152);
    // A second of the first strum, which starts right after the press.
    const auto from = static_cast<std::size_t>(0.4 * RATE);
    EXPECT_GT(WeakestPeak(mp3.audio, from, AM_UPPER), 0.0);
}

// The same recording on a full disk (the game runs with a file size limit
// that the WAV cannot fit in): the toast, and no file that could pass for a
// recording.
TEST_F(GameScriptThreaded, ARecordingOnAFullDiskShowsTheToastAndLeavesNoFile) {
    const fs::path game = fs::path(FRETLINE_BINARY_DIR) / "fretline";
    const std::string script = ScriptFile("record_full_disk.script").string();
    AcceptPolicy();
    const std::string data = dataDir().string();
    std::vector<const char*> argv = {game.c_str(), "--headless", "--script", script.c_str(),
                                     "--data-dir", data.c_str(), nullptr};
    // Room for the store, not for three seconds of sound.
    constexpr rlim_t LIMIT = 128 * 1024;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        rlimit limit{LIMIT, LIMIT};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        ::execv(game.c_str(), const_cast<char**>(argv.data()));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed expect- line, or the run did not finish";
    const fs::path recordings = dataDir() / "recordings";
    EXPECT_FALSE(fs::exists(recordings / "recording.mp3"));
    EXPECT_FALSE(fs::exists(recordings / "recording.wav"));
    if (fs::exists(recordings)) {
        for (const auto& entry : fs::directory_iterator(recordings))
            ADD_FAILURE() << "left behind: " << entry.path();
    }
}

// ---- the privacy gate ----

class PolicyGateScriptThreaded : public GameScriptThreaded {
  protected:
    void SetUp() override {
        GameScriptThreaded::SetUp();
        acceptedBefore = false;
        // Records each page asked for, one line a call.
        const fs::path launcher =
            _tmp.Write("launcher.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                          (_tmp / "opened.txt").string() + "\"\n");
        fs::permissions(launcher, fs::perms::owner_all);
        platform::Application::SetUrlLauncher(launcher.string());
    }
    void TearDown() override {
        platform::Application::SetUrlLauncher("");
        GameScriptThreaded::TearDown();
    }

    std::vector<std::string> Opened() const {
        std::vector<std::string> lines;
        std::istringstream text(testutil::ReadFile(_tmp / "opened.txt"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
};

// A fresh install: the gate shows, its link (and only the link) asks the
// launcher for the policy page, OK leads to the menu and is stored; the next
// start goes straight to the menu.
TEST_F(PolicyGateScriptThreaded, AFreshInstallPassesTheGateOnce) {
    ASSERT_EQ(Run("policy_gate.script"), 0) << printed;
    EXPECT_EQ(platform::SceneManager::CurrentBuildIndex(), scenes::GAME);
    const std::string page = scenes::AssetUrl("web/privacy-policy.html");
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Opened().empty(); })) << "no page was opened";
    EXPECT_EQ(Opened().front(), page);
    // The tap beside the link came first; give a launch of it time to show.
    EXPECT_FALSE(testutil::WaitUntil([&] { return Opened().size() > 1; }, std::chrono::seconds(2)))
        << Opened().back();
    EXPECT_EQ(prefstest::StoredOnDisk(dataDir() / platform::PlayerPrefs::FILE_NAME,
                                      consent::PolicyManager::PREFS_KEY),
              "1");

    Restart();
    EXPECT_EQ(Run("policy_accepted.script"), 0) << printed;
}

// The gate's texts follow the system language.
TEST_F(PolicyGateScriptThreaded, TheGateSpeaksTheSystemLanguage) {
    struct Case {
        const char* language;
        const char* header;
    };
    for (const Case& c : {Case{"en", "Your privacy"}, Case{"ru", "Конфиденциальность"},
                          Case{"pt_BR", "Sua privacidade"}}) {
        SCOPED_TRACE(c.language);
        Restart();
        const std::string script = _tmp.Write("look.script", "wait 0.1\n").string();
        EXPECT_EQ(Run(script, false, c.language), 0) << printed;
        platform::GameObject* header =
            platform::SceneManager::Current().FindByPath("Canvas/Landscape/Header");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetComponent<platform::Text>()->text, c.header);
    }
}

// The game killed (SIGKILL) right after OK: the next start goes straight to
// the menu.
TEST_F(PolicyGateScriptThreaded, TheAcceptanceSurvivesAKillRightAfterOk) {
    fs::create_directories(dataDir());
    const std::string log = (_tmp / "run.log").string();
    const pid_t pid = SpawnGame(ScriptFile("policy_ok_then_stay.script"), log);
    ASSERT_GT(pid, 0) << "the game did not start";

    // A sanitizer build runs many times slower, hence the long deadline.
    const fs::path store = dataDir() / platform::PlayerPrefs::FILE_NAME;
    bool ended = false;
    int status = 0;
    const bool accepted = testutil::WaitUntil(
        [&] {
            if (prefstest::StoredOnDisk(store, consent::PolicyManager::PREFS_KEY) == "1")
                return true;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            return ended;
        },
        std::chrono::minutes(10));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(accepted && !ended) << "the run never stored the acceptance:\n"
                                    << testutil::ReadFile(log);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << testutil::ReadFile(log);

    Restart();
    EXPECT_EQ(Run("policy_accepted.script"), 0) << printed;
}

// ---- the Song mode ----

// The song song_open.script chooses, and the string the player keeps
// sounding in the tests.
constexpr const char* BAND_SONG = "assets/songs/boogie-in-e.mid";
constexpr int HELD = 1;

// What the Song mode's test plays after song_open.script, with the string
// held and the song paused, or not: the runs without either are the same
// frame for frame, so the difference of the two recordings is what holding
// the string let through, and the band alone is there to compare a pause
// with.
struct SongPlay {
    static constexpr int PAUSES = 5;
    Played played;
    // Frames of these lines: the last tap of the hold, and the presses that
    // pause and resume.
    std::int64_t lastTap = 0;
    std::array<std::int64_t, PAUSES> pauses{};
    std::array<std::int64_t, PAUSES> resumes{};
};

// Song time in samples of the frame `frame` of the lines, the song having
// run `lead` samples when they begin.
std::uint32_t SongTime(std::int64_t frame, std::uint32_t lead) {
    return static_cast<std::uint32_t>(frame * FRAME_SAMPLES) + lead;
}

SongPlay SongLines(bool played, const std::vector<SongNote>& notes) {
    SongPlay p;
    Played& lines = p.played;
    // A tap on `path` in the run that plays; the same two frames of waiting
    // in the other.
    const auto tap = [&](const std::string& path) {
        if (played) {
            lines.Line("tap-object " + path, 2);
        } else {
            lines.WaitFrames(2);
        }
    };
    // A tap on the held string every 12 frames for 2.2 s: its gain never
    // falls under 0.55 meanwhile.
    for (int i = 0; i < 12; ++i) {
        p.lastTap = lines.frames;
        tap("Canvas/Game/Strings/String" + std::to_string(HELD));
        lines.WaitFrames(10);
    }
    lines.WaitFrames(150);
    if (played) {
        // Each note reached while the string was held has lost its dot; the
        // other strings' dots, and the held string's once let go, stay.
        const std::uint32_t heldUntil = SongTime(p.lastTap, 0);
        const std::uint32_t now = SongTime(lines.frames, 0);
        for (std::size_t i = 0; i < notes.size() && notes[i].time < now; ++i) {
            const bool lost = notes[i].string == HELD && notes[i].time < heldUntil;
            const bool letGo = notes[i].time > heldUntil + RATE * 6 / 10;
            if (!lost && notes[i].string == HELD && !letGo) continue;
            lines.Line(std::string(lost ? "expect-inactive" : "expect-active") +
                       " Canvas/Game/Track/Strip/Dot" + std::to_string(i));
        }
    }
    // Paused for a second, then a second of play, five times over.
    for (int i = 0; i < SongPlay::PAUSES; ++i) {
        p.pauses[static_cast<std::size_t>(i)] = lines.frames;
        tap("Canvas/Game/TopBar/PlayControls/Play");
        lines.WaitFrames(60);
        p.resumes[static_cast<std::size_t>(i)] = lines.frames;
        tap("Canvas/Game/TopBar/PlayControls/Play");
        lines.WaitFrames(i + 1 < SongPlay::PAUSES ? 60 : 120);
    }
    return p;
}

class SongScriptThreaded : public GameScriptThreaded {
  protected:
    // song_open.script and then `lines`, with the audio recorded, from a
    // fresh data folder.
    Audio RunSong(const Played& lines, const fs::path& shots) {
        Restart();
        fs::remove_all(dataDir());
        const std::string script = testutil::ReadFile(ScriptFile("song_open.script"));
        const fs::path file = _tmp.Write("song.script", script + lines.text);
        EXPECT_EQ(Run(file.string(), true, "", shots), 0) << printed;
        return ReadWav(wav());
    }
};

// The first sample from `from` on louder than `level`.
std::size_t FirstLoud(const Audio& audio, std::size_t from, float level) {
    for (std::size_t i = from; i < audio.left.size(); ++i)
        if (std::abs(audio.left[i]) > level) return i;
    return audio.left.size();
}

// The shift of `a` against `b` (a[t + lag] ≈ b[t]) within [low, high] under
// which `n` samples from `from` in `b` differ least, and their RMS
// difference then.
std::pair<long, double> BestLag(const Audio& a, const Audio& b, std::size_t from, std::size_t n,
                                long low, long high) {
    long best = low;
    double least = 1e300;
    for (long lag = low; lag <= high; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i < n && sum < least; ++i) {
            const double d = static_cast<double>(a.left[from + i + static_cast<std::size_t>(lag)]) -
                             b.left[from + i];
            sum += d * d;
        }
        if (sum < least) {
            least = sum;
            best = lag;
        }
    }
    return {best, std::sqrt(least / static_cast<double>(n))};
}

// From a fresh install: the Song mode on its first free track. The count
// shows 3, 2, 1 and then the hint; the band starts as the count ends,
// together with the song; a string kept sounding lets its notes through,
// each at its time, and their dots vanish, while nothing of them is heard
// once it is let go; the play button stops song and band and resumes both
// in step, five times over.
TEST_F(SongScriptThreaded, TheBandPlaysWithTheSongAndAHeldStringLetsItsNotesThrough) {
    const std::vector<SongNote> notes = SongNotes(0.0, BAND_SONG);
    ASSERT_GT(notes.size(), 20u);
    const SongPlay held = SongLines(true, notes);
    const SongPlay plain = SongLines(false, notes);
    ASSERT_EQ(held.played.frames, plain.played.frames);
    // The run checks the dots: some gone, some kept.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = held.played.text.find(what); at != std::string::npos;
             at = held.played.text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_GE(count("expect-inactive Canvas/Game/Track/Strip/Dot"), 3u);
    EXPECT_GE(count("expect-active Canvas/Game/Track/Strip/Dot"), 3u);

    const fs::path shots = _tmp / "shots";
    const Audio a = RunSong(held.played, shots);
    const Audio b = RunSong(plain.played, _tmp / "shots-plain");
    ASSERT_EQ(a.left.size(), b.left.size());

    // The count, in pictures: three numbers and the hint, each its own.
    std::vector<std::string> pictures;
    for (const char* name :
         {"song-count-3.png", "song-count-2.png", "song-count-1.png", "song-hint.png"}) {
        pictures.push_back(testutil::ReadFile(shots / name));
        EXPECT_FALSE(ReadPng(shots / name).Empty()) << name;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j;

    // The band: silent through the count, then at once with the song, which
    // has run some 0.05 s when the lines begin.
    const std::size_t linesStart = plain.played.SampleOf(b, 0);
    const std::size_t band = FirstLoud(b, linesStart - 2 * RATE, 0.005f);
    EXPECT_NEAR(static_cast<double>(band), static_cast<double>(linesStart) - 0.05 * RATE,
                0.05 * RATE)
        << "the band sets in "
        << (static_cast<double>(linesStart) - static_cast<double>(band)) / RATE
        << " s before the lines";
    ASSERT_LT(band, linesStart);
    const auto lead = static_cast<std::uint32_t>(linesStart - band);
    EXPECT_GT(Rms(b, band, RATE), 0.01);

    // What the held string let through: the difference of the two runs.
    Audio through = a;
    for (std::size_t i = 0; i < through.left.size(); ++i) through.left[i] -= b.left[i];
    EXPECT_LT(Rms(through, 0, band), 1e-6) << "the same run up to the first tap";
    const std::uint32_t heldUntil = SongTime(held.lastTap, lead);
    // Each at its time, at its pitch: the first one's first sound on the
    // song's clock, the others' onsets as far from the first's as in the
    // song.
    std::vector<SongNote> heldNotes;
    for (const SongNote& n : notes)
        if (n.string == HELD && n.time + RATE / 5 < heldUntil) heldNotes.push_back(n);
    ASSERT_FALSE(heldNotes.empty());
    const std::size_t firstSound = FirstLoud(through, band, 1e-4f);
    EXPECT_NEAR(static_cast<double>(firstSound), static_cast<double>(band + heldNotes.front().time),
                FRAME_SAMPLES)
        << "the first held note sets in with the band's clock";
    const std::size_t firstOnset = OnsetOf(through, heldNotes.front().note,
                                           band + heldNotes.front().time - RATE / 10, RATE / 5);
    std::size_t heard = 0;
    for (std::size_t i = 0; i < heldNotes.size(); ++i) {
        const SongNote& n = heldNotes[i];
        // A note struck again while it rings has no clear onset of its own.
        if (i > 0 && heldNotes[i - 1].note == n.note) continue;
        const std::size_t due = band + n.time;
        const std::size_t onset = OnsetOf(through, n.note, due - RATE / 10, RATE / 5);
        EXPECT_NEAR(static_cast<double>(onset) - static_cast<double>(firstOnset),
                    static_cast<double>(n.time - heldNotes.front().time), 0.02 * RATE)
            << "note " << n.note << " at " << static_cast<double>(n.time) / RATE << " s";
        EXPECT_NEAR(PitchOfOnset(through, due, RATE / 5), n.note, 0.5)
            << "note " << n.note << " at " << static_cast<double>(n.time) / RATE << " s";
        ++heard;
    }
    EXPECT_GE(heard, 3u);
    // Let go, the string's notes are gone, the song goes on: nothing of the
    // held string's notes (its gain is 0 half a second after the last tap).
    const std::size_t heldFrom = band + RATE / 2;
    const std::size_t letGo = band + heldUntil + RATE * 7 / 10;
    const std::size_t windowEnd = plain.played.SampleOf(b, plain.pauses.front());
    ASSERT_GT(windowEnd, letGo + RATE);
    const Stretch whileHeld(through, heldFrom, RATE);
    const Stretch afterwards(through, letGo, RATE);
    for (const int note : {47, 49}) {
        EXPECT_GT(whileHeld.Note(note), 20 * afterwards.Note(note)) << note;
    }
    EXPECT_LT(Rms(through, letGo, windowEnd - letGo), 1e-4);
    EXPECT_GT(Rms(b, letGo, windowEnd - letGo), 0.01) << "the band plays on";

    // The pauses: in each the band falls silent within its 0.1 s fade, and
    // after the last resume it goes on exactly where the song is, a frame at
    // most off its clock: the run without pauses, later by their length.
    long pauseLength = 0;
    for (std::size_t k = 0; k < held.pauses.size(); ++k) {
        SCOPED_TRACE("pause " + std::to_string(k + 1));
        const std::size_t paused = held.played.SampleOf(a, held.pauses[k]) + RATE / 5;
        const std::size_t resumed = held.played.SampleOf(a, held.resumes[k]);
        EXPECT_LT(Rms(a, paused, resumed - paused), 1e-4);
        EXPECT_GT(Rms(b, paused, resumed - paused), 0.01);
        pauseLength += static_cast<long>((held.resumes[k] - held.pauses[k]) * FRAME_SAMPLES);
    }
    const std::size_t resumed = held.played.SampleOf(a, held.resumes.back());
    const std::size_t compareFrom = resumed + RATE / 5 - static_cast<std::size_t>(pauseLength);
    const auto [lag, difference] = BestLag(a, b, compareFrom, 8192, pauseLength - 4 * FRAME_SAMPLES,
                                           pauseLength + 4 * FRAME_SAMPLES);
    EXPECT_LE(std::abs(lag - pauseLength), FRAME_SAMPLES)
        << "the band resumed " << lag << " samples on, the song " << pauseLength;
    EXPECT_LT(difference, 1e-4) << "the same band, shifted";
}

// On a Russian system the count's hint is in Russian.
TEST_F(SongScriptThreaded, TheHintSpeaksTheSystemLanguage) {
    const std::string english =
        "\"Keep a string sounding to let its notes through: tap it again and again.\"";
    const std::string russian =
        "\"Чтобы ноты струны звучали, не давайте ей затихнуть: касайтесь её снова и снова.\"";
    std::string script = testutil::ReadFile(ScriptFile("song_open.script"));
    const std::size_t at = script.find(english);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, english.size(), russian);
    const fs::path file = _tmp.Write("song-ru.script", script);
    EXPECT_EQ(Run(file.string(), false, "ru", _tmp / "shots"), 0) << printed;
}

}  // namespace

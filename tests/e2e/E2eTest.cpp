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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AdManager.h"
#include "catalog/MelodyItem.h"
#include "catalog/Tracklist.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "platform/backend/CommandLine.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/GameReset.h"
#include "scenes/Scenes.h"
#include "support/AudioAnalysis.h"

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
    int Run(const std::string& name, bool audio = false, const std::string& language = "") {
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
// after a locked one was tapped and its offer closed.
TEST_F(GameScriptThreaded, TheMelodyModeOpensTheTrackListWithTheFirstFreeTrackSelected) {
    EXPECT_EQ(Run("tracklist.script"), 0) << printed;
    ASSERT_NE(Guitar::GameManager::track.Value(), nullptr);
    EXPECT_EQ(Guitar::GameManager::track.Value()->name, "Ode to Joy");
    ASSERT_NE(catalog::Tracklist::instance, nullptr);
    ASSERT_FALSE(catalog::Tracklist::instance->melodyItemList.empty());
    EXPECT_EQ(catalog::Tracklist::instance->melodyItemList.front()->iconImage->sprite,
              catalog::Tracklist::selected());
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
    const fs::path game = fs::path(FRETLINE_BINARY_DIR) / "fretline";
    ASSERT_TRUE(fs::exists(game)) << game;
    fs::create_directories(dataDir());
    // The run stays up after the script's unlocks, so the kill is sure to
    // find it alive however late the watcher below sees the unlock.
    const std::string script =
        _tmp.Write("locks-then-stay.script",
                   testutil::ReadFile(ScriptFile("locks.script")) + "\nwait 3600\n")
            .string();
    const std::string data = dataDir().string();
    std::vector<const char*> argv = {game.c_str(), "--headless", "--script", script.c_str(),
                                     "--data-dir", data.c_str(), nullptr};
    // What the run prints goes to a file, shown when the run goes wrong.
    const std::string log = (_tmp / "run.log").string();
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&output, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, game.c_str(), &output, nullptr, const_cast<char**>(argv.data()), environ),
        0);
    posix_spawn_file_actions_destroy(&output);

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

// ---- presses during a crossfade ----

// The back key and taps during a crossfade act once, on the screen fading
// in: every section of the script leaves the menu alone on screen, and the
// run's second back key quits from the menu. Counted changes: three trips
// menu → choose → game/menu, the second cut short by the back key, and the
// last two back to the menu.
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

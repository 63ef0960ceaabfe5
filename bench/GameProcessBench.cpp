// The game as a player starts it: the game's own binary run headless on a
// script, in a fresh data folder whose store holds only the privacy policy's
// acceptance (a first start after the gate), measured from the outside.
//
// - StartToMenu: from exec to the end of a run whose script only checks that
//   the menu is up, so the time holds the scene build, the first frames and
//   quitting. The reference, run alongside, is the same binary refusing an
//   unknown option: the cost of starting the process and its libraries,
//   which nothing in the game changes.
// - GameScreenPeakMemory: the largest resident size of a run that goes from
//   the menu to the chords screen and strums there.
// - TenMinutesOnFourInstruments: the largest resident size over ten minutes
//   (virtual time) of strumming, two and a half on each instrument, after the
//   three locked ones are unlocked through their videos. It takes a few
//   minutes of wall time.
//
// The memory figures are the counter peak_MiB (the kernel's ru_maxrss of the
// run); the time is the benchmark's own (manual time, wall clock).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "consent/PolicyManager.h"
#include "platform/store/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0.0;
    double peakMiB = 0.0;
    int exitCode = -1;
};

// A temporary folder removed with this object.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "fretline-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("cannot make a temporary folder");
            std::abort();
        }
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return _path; }

  private:
    fs::path _path;
};

// Runs the game with `args`, its output to /dev/null; the wall time from
// fork to exit and the child's peak resident size.
Run RunGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string game = FRETLINE_GAME_BINARY;
    argv.push_back(game.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    if (pid < 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The privacy policy accepted in the store of `data`, as the first start of
// an earlier install left it: the runs measure the way to the menu, not the
// gate, which a player passes once.
void AcceptPolicy(const fs::path& data) {
    platform::PlayerPrefs::Open(data / platform::PlayerPrefs::FILE_NAME);
    platform::PlayerPrefs::SetInt(consent::PolicyManager::PREFS_KEY, 1);
    platform::PlayerPrefs::ResetRunState();
}

// One headless run of `script` on a first start; a run that fails ends the
// benchmark with an error.
void Script(benchmark::State& state, const std::string& script) {
    TempFolder folder;
    const fs::path file = folder.path() / "run.script";
    std::ofstream(file) << script;
    double peak = 0.0;
    for (auto _ : state) {
        const fs::path data = folder.path() / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        AcceptPolicy(data);
        const Run run =
            RunGame({"--headless", "--script", file.string(), "--data-dir", data.string()});
        if (run.exitCode != 0) {
            state.SkipWithError(
                ("the game ended with code " + std::to_string(run.exitCode)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

void BM_StartToMenu(benchmark::State& state) {
    Script(state, "expect-active Canvas/Menu\n");
}
BENCHMARK(BM_StartToMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReferenceProcessStart(benchmark::State& state) {
    for (auto _ : state) {
        const Run run = RunGame({"--no-such-option"});
        if (run.exitCode != 2) {
            state.SkipWithError("the game did not refuse an unknown option");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(BM_ReferenceProcessStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// A script written line by line, keeping count of the seconds its waits and
// swipes take (taps and keys take a frame or two more each).
class ScriptText {
  public:
    ScriptText& Line(const std::string& line) {
        _text << line << '\n';
        return *this;
    }
    ScriptText& Wait(double seconds) {
        _seconds += seconds;
        return Line("wait " + std::to_string(seconds));
    }
    ScriptText& Tap(const std::string& path) { return Line("tap-object " + path); }
    // A strum down all the strings and one back up.
    ScriptText& Strum() {
        _seconds += 0.6;
        Line("swipe 520 112 520 638 0.3");
        Wait(0.2);
        return Line("swipe 540 638 540 112 0.3");
    }
    // From the menu to the chords screen.
    ScriptText& ToChords() {
        Line("ads interstitial no-fill").Line("expect-active Canvas/Menu").Wait(0.7);
        Tap("Canvas/Menu/PlayNow").Wait(0.6);
        Tap("Canvas/Choose/Chords").Tap("Canvas/Choose/Apply").Wait(0.6);
        return Line("expect-active Canvas/Game");
    }
    std::string Text() const { return _text.str(); }
    double Seconds() const { return _seconds; }

  private:
    std::ostringstream _text;
    double _seconds = 0.0;
};

void BM_GameScreenPeakMemory(benchmark::State& state) {
    ScriptText script;
    script.ToChords().Tap("Canvas/Game/Chords/Chord6/Content/c");
    for (int i = 0; i < 4; ++i) script.Strum();
    script.Wait(1.0);
    Script(state, script.Text());
}
BENCHMARK(BM_GameScreenPeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenMinutesOnFourInstruments(benchmark::State& state) {
    ScriptText script;
    script.ToChords();
    // Each locked instrument: its button offers the video, OK plays it to
    // the reward (3 s).
    for (const std::string name : {"Bass", "Electro", "Rock"}) {
        script.Tap("Canvas/Game/TopBar/" + name).Wait(0.3);
        script.Tap("Popups/ConfirmPopup/Panel/OK").Wait(3.5);
        script.Line("expect-inactive Canvas/Game/TopBar/" + name + "/Lock");
    }
    // Two and a half minutes on each: a chord of the panel's top rows at a
    // time, strummed down and up, then let go.
    for (const std::string instrument : {"Acoustic", "Bass", "Electro", "Rock"}) {
        const std::string panel = instrument == "Bass" ? "Chord4" : "Chord6";
        script.Tap("Canvas/Game/TopBar/" + instrument).Wait(0.3);
        const double until = script.Seconds() + 150.0;
        while (script.Seconds() < until) {
            for (const std::string chord : {"c", "d", "e", "g"}) {
                const std::string path = "Canvas/Game/Chords/" + panel + "/Content/" + chord;
                script.Tap(path).Strum().Tap(path).Wait(0.1);
            }
        }
    }
    Script(state, script.Text());
    state.counters["virtual_s"] = script.Seconds();
}
BENCHMARK(BM_TenMinutesOnFourInstruments)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

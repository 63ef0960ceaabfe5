#include "platform/backend/headless/HeadlessRunner.h"

#include <signal.h>
#include <sndfile.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <system_error>
#include <variant>

#include "platform/ads/MobileAds.h"
#include "platform/app/Application.h"
#include "platform/app/FileReader.h"
#include "platform/app/Log.h"
#include "platform/app/Printable.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/backend/FingerMap.h"
#include "platform/backend/headless/HeadlessLoop.h"
#include "platform/backend/headless/Script.h"
#include "platform/render/Renderer.h"
#include "platform/rx/ThreadPool.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// A signal that asks the run to end (SIGINT, SIGTERM, SIGHUP); 0 for none.
// The handler only stores it; the next frame ends the run, so that the
// temporary data folder goes with it.
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void EndRunOnSignal(int signal) {
    g_endSignal.store(signal);
}

// Installs EndRunOnSignal for the life of the run, then puts back what was
// there; a signal caught meanwhile is raised again once the run has cleaned
// up, so the caller sees the run ended by it.
class EndSignals {
  public:
    EndSignals() {
        g_endSignal.store(0);
        struct sigaction action {};
        action.sa_handler = EndRunOnSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            ::sigaction(SIGNALS[i], &action, &_previous[i]);
    }
    ~EndSignals() {
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            ::sigaction(SIGNALS[i], &_previous[i], nullptr);
    }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
    // After the destructor: the caught signal, with what was there before.
    static void RaiseCaught() {
        if (const int signal = g_endSignal.exchange(0)) std::raise(signal);
    }

  private:
    static constexpr std::array<int, 3> SIGNALS = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, SIGNALS.size()> _previous{};
};

// The data folder of a run without --data-dir: made fresh, removed after.
class TempDataDir {
  public:
    TempDataDir() {
        std::string pattern = (fs::temp_directory_path() / "fretline-run-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
    }
    ~TempDataDir() {
        std::error_code ec;
        if (!_path.empty()) fs::remove_all(_path, ec);
    }
    const fs::path& path() const { return _path; }

  private:
    fs::path _path;
};

// --audio-out: the frames as a 16-bit stereo WAV file.
class WavSink {
  public:
    bool Open(const fs::path& file, int sampleRate, std::string& error) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = AudioFormat::CHANNELS;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        _file = sf_open(file.c_str(), SFM_WRITE, &info);
        if (_file == nullptr) {
            error = "cannot write '" + file.string() + "': " + sf_strerror(nullptr);
            return false;
        }
        // Clip instead of wrapping round when the mix goes past full scale.
        sf_command(_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        // The header's sizes follow every write, so a run stopped by a signal
        // (or killed) still leaves a file that says what it holds.
        sf_command(_file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
        _path = file;
        return true;
    }
    bool Write(std::span<const float> samples, std::string& error) {
        if (_file == nullptr) return true;
        const auto frames = static_cast<sf_count_t>(samples.size() / AudioFormat::CHANNELS);
        if (sf_writef_float(_file, samples.data(), frames) != frames) {
            error = "cannot write '" + _path.string() + "': " + sf_strerror(_file);
            return false;
        }
        return true;
    }
    bool Close(std::string& error) {
        if (_file == nullptr) return true;
        const int rc = sf_close(_file);
        _file = nullptr;
        if (rc != 0) {
            error = "cannot finish '" + _path.string() + "': " + sf_error_number(rc);
            return false;
        }
        return true;
    }
    ~WavSink() {
        if (_file != nullptr) sf_close(_file);
    }

  private:
    SNDFILE* _file = nullptr;
    fs::path _path;
};

constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{16} << 20;

bool IsWavName(const fs::path& file) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav";
}

class ScriptRun {
  public:
    ScriptRun(const CommandLine& options, std::ostream& err) : _options(options), _err(err) {}

    int Go() {
        // A script that cannot be read is an error of the caller's, never an
        // empty run that passes.
        std::string text;
        if (const std::string fault = FileReader::Read(_options.script, text, MAX_SCRIPT_BYTES);
            !fault.empty()) {
            _err << "fretline: cannot read the script '" << Printable(_options.script.string())
                 << "': " << fault << "\n";
            return 2;
        }
        if (!_options.audioOut.empty() && !IsWavName(_options.audioOut)) {
            _err << "fretline: --audio-out writes a 16-bit WAV file; '"
                 << Printable(_options.audioOut.string()) << "' does not end in .wav\n";
            return 2;
        }
        script::Parsed parsed = script::Parse(text);
        if (parsed.error) {
            _err << Printable(_options.script.string()) << ":" << parsed.error->line << ": "
                 << parsed.error->text << ": " << parsed.error->message << "\n";
            return 2;
        }
        if (std::string error; !_options.ApplyLanguage(error)) {
            _err << error << "\n";
            return 2;
        }
        TempDataDir temp;
        const fs::path dataDir = _options.dataDir.empty() ? temp.path() : _options.dataDir;
        if (dataDir.empty()) {
            _err << "fretline: cannot make a temporary data folder\n";
            return 1;
        }
        // The store of this run's data folder, whatever was open before, and
        // nothing of it left open once the run ends, however it ends.
        Application::SetDataDirOverride(dataDir);
        Application::SetSongsDir(_options.songsDir);
        PlayerPrefs::ResetRunState();
        struct DataDirInUse {
            ~DataDirInUse() {
                PlayerPrefs::ResetRunState();
                Application::SetDataDirOverride({});
                Application::SetSongsDir({});
            }
        } dataDirInUse;

        std::unique_ptr<Renderer> renderer =
            Renderer::Software(HeadlessRunner::WIDTH, HeadlessRunner::HEIGHT);
        if (!renderer) {
            _err << "fretline: cannot make the software framebuffer\n";
            return 1;
        }
        Renderer::SetCurrent(renderer.get());
        Canvas::SetScreenSize(renderer->Width(), renderer->Height());
        _renderer = renderer.get();

        HeadlessAudioDevice audio;
        audio.Start();
        std::string error;
        if (!_options.audioOut.empty() &&
            !_wav.Open(_options.audioOut, audio.SampleRate(), error)) {
            _err << "fretline: " << error << "\n";
            return 1;
        }

        HeadlessLoop loop({.input = [this] { Input(); },
                           .render = [this] { Render(); },
                           .audio =
                               [&](int frames) {
                                   if (_failed.empty() && !_wav.Write(audio.Pull(frames), error))
                                       _failed = error;
                               }},
                          audio.SampleRate());
        _loop = &loop;
        if (!SceneManager::LoadNow(0)) Log::Info("headless run: no scene 0, the stage stays empty");
        loop.Step();

        int code = 0;
        for (const script::Line& line : parsed.lines) {
            if (Application::QuitRequested()) break;
            _line = &line;
            code = std::visit([this](const auto& command) { return Do(command); }, line.command);
            if (code == 0 && !_failed.empty()) code = Fail(_failed);
            if (code != 0) break;
        }
        audio.Stop();
        if (!_wav.Close(error) && code == 0) code = Fail(error);
        Renderer::SetCurrent(nullptr);
        // The `ads` settings and the SDK's thread end with the run.
        MobileAds::ResetRunState();
        return code;
    }

  private:
    using Event = std::function<void()>;

    // From the second frame on, first lets the shared pool finish what it
    // was handed (a song being prepared, samples decoding), so that on the
    // virtual clock its results reach the game at the next frame however
    // busy the machine is. The first frame waits for nothing: a run that
    // ends on it (the start benchmark) sees the start as a player does.
    void Input() {
        if (_framesBegun++ > 0) ThreadPool::Shared().WaitIdle();
        if (const int signal = g_endSignal.load()) Application::Quit(128 + signal);
        EventSystem::BeginFrame();
        if (_pending.empty()) return;
        for (Event& e : _pending.front()) e();
        _pending.pop_front();
    }

    // Also lets the ads SDK raise what the frame handed it, so that on the
    // virtual clock its events always reach the game at the next frame.
    void Render() {
        Canvas::RenderScreen(*_renderer);
        MobileAds::WaitForEvents();
    }

    // Events for the input stage of the frame `frame` frames from now.
    void At(std::size_t frame, Event e) {
        if (_pending.size() <= frame) _pending.resize(frame + 1);
        _pending[frame].push_back(std::move(e));
    }
    // Runs frames until every queued event has been delivered.
    void Flush() {
        while (!_pending.empty() && !Application::QuitRequested()) _loop->Step();
    }

    // Reference units (1280 × 720, y down) to framebuffer pixels.
    Vec2 Pixels(Vec2 reference) const {
        const float scale = static_cast<float>(_renderer->Height()) / Canvas::REFERENCE_HEIGHT;
        return {reference.x * scale, reference.y * scale};
    }

    int Fail(const std::string& message) {
        _err << Printable(_options.script.string()) << ":" << _line->number << ": "
             << Printable(_line->text) << ": " << Printable(message, 2 * PRINTABLE_MAX_BYTES)
             << "\n";
        return 1;
    }

    GameObject* Find(const std::string& path) { return SceneManager::Current().FindByPath(path); }

    void Press(Vec2 at) {
        const int key = _nextKey--;
        At(0, [this, key, at] { EventSystem::PointerDown(_fingers.Down(key), at); });
        At(1, [this, key, at] {
            if (auto id = _fingers.Up(key)) EventSystem::PointerUp(*id, at);
        });
        Flush();
    }

    int Do(const script::Wait& c) {
        _loop->RunFor(c.seconds);
        return 0;
    }
    int Do(const script::Tap& c) {
        Press(Pixels(c.at));
        return 0;
    }
    int Do(const script::TapObject& c) {
        GameObject* object = Find(c.path);
        if (object == nullptr) return Fail("no object at '" + c.path + "'");
        auto* rect = object->GetComponent<RectTransform>();
        if (rect == nullptr) return Fail("'" + c.path + "' is not on the screen");
        std::optional<Vec2> at = rect->LocalToScreen(rect->GetRect().Center());
        if (!at) return Fail("'" + c.path + "' is under no canvas");
        Press(*at);
        return 0;
    }
    // One frame at a time: the moves are made as the frames run, so a long
    // swipe costs no memory up front.
    int Do(const script::Swipe& c) {
        const int key = _nextKey--;
        const Vec2 from = Pixels(c.from), to = Pixels(c.to);
        const auto frames = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(
                   std::ceil(c.seconds * HeadlessLoop::FRAMES_PER_SECOND - 1e-6)));
        At(0, [this, key, from] { EventSystem::PointerDown(_fingers.Down(key), from); });
        Flush();
        for (std::int64_t i = 1; i <= frames && !Application::QuitRequested(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            const Vec2 at = Lerp(from, to, t);
            At(0, [this, key, at] {
                if (auto id = _fingers.Find(key)) EventSystem::PointerMove(*id, at);
            });
            if (i == frames) {
                At(0, [this, key, to] {
                    if (auto id = _fingers.Up(key)) EventSystem::PointerUp(*id, to);
                });
            }
            Flush();
        }
        return 0;
    }
    int Do(const script::Down& c) {
        const Vec2 at = Pixels(c.at);
        const int key = c.finger;
        if (_fingers.Find(key)) return Fail("finger " + std::to_string(key) + " is already down");
        _lastAt[key] = at;
        At(0, [this, key, at] { EventSystem::PointerDown(_fingers.Down(key), at); });
        Flush();
        return 0;
    }
    int Do(const script::Move& c) {
        const Vec2 at = Pixels(c.at);
        const int key = c.finger;
        if (!_fingers.Find(key)) return Fail("finger " + std::to_string(key) + " is not down");
        _lastAt[key] = at;
        At(0, [this, key, at] {
            if (auto id = _fingers.Find(key)) EventSystem::PointerMove(*id, at);
        });
        Flush();
        return 0;
    }
    int Do(const script::Up& c) {
        const int key = c.finger;
        if (!_fingers.Find(key)) return Fail("finger " + std::to_string(key) + " is not down");
        At(0, [this, key] {
            if (auto id = _fingers.Up(key)) EventSystem::PointerUp(*id, _lastAt[key]);
        });
        Flush();
        return 0;
    }
    int Do(const script::BackKey&) {
        At(0, [] { EventSystem::BackKey(true); });
        At(1, [] { EventSystem::BackKey(false); });
        Flush();
        return 0;
    }
    int Do(const script::Focus& c) {
        Application::NotifyFocus(c.gained);
        return 0;
    }
    int Do(const script::Pause& c) {
        Application::NotifyPause(c.paused);
        return 0;
    }
    int Do(const script::Screenshot& c) {
        if (_options.screenshotDir.empty()) return Fail("screenshots need --screenshot-dir DIR");
        std::error_code ec;
        fs::create_directories(_options.screenshotDir, ec);
        const fs::path file = _options.screenshotDir / c.name;
        _renderer->SetTarget(nullptr);
        if (!_renderer->ReadPixels().SavePng(file))
            return Fail("cannot write '" + file.string() + "'");
        return 0;
    }
    int Do(const script::ExpectActive& c) {
        GameObject* object = Find(c.path);
        if (object == nullptr) return Fail("no object at '" + c.path + "'");
        if (object->activeInHierarchy() != c.active)
            return Fail(std::string("'") + c.path + "' is " +
                        (object->activeInHierarchy() ? "active" : "inactive"));
        return 0;
    }
    int Do(const script::ExpectText& c) {
        GameObject* object = Find(c.path);
        if (object == nullptr) return Fail("no object at '" + c.path + "'");
        // A label on the object or below it (a button's caption); rich text as written.
        const Text* label = object->GetComponentInChildren<Text>(true);
        if (label == nullptr) return Fail("'" + c.path + "' shows no text");
        if (label->text != c.text) return Fail("'" + c.path + "' shows \"" + label->text + "\"");
        return 0;
    }

    int Do(const script::Ads& c) {
        AdFillMode fill = AdFillMode::Fill;
        switch (c.fill) {
            case script::AdsFill::Fill:
                fill = AdFillMode::Fill;
                break;
            case script::AdsFill::NoFill:
                fill = AdFillMode::NoFill;
                break;
            case script::AdsFill::Offline:
                fill = AdFillMode::Offline;
                break;
        }
        switch (c.kind) {
            case script::AdsKind::Banner:
                MobileAds::SetFillMode(AdKind::Banner, fill);
                break;
            case script::AdsKind::Interstitial:
                MobileAds::SetFillMode(AdKind::Interstitial, fill);
                break;
            case script::AdsKind::Rewarded:
                MobileAds::SetFillMode(AdKind::Rewarded, fill);
                break;
            case script::AdsKind::All:
                MobileAds::SetFillModeAll(fill);
                break;
        }
        return 0;
    }

    const CommandLine& _options;
    std::ostream& _err;
    Renderer* _renderer = nullptr;
    HeadlessLoop* _loop = nullptr;
    const script::Line* _line = nullptr;
    std::deque<std::vector<Event>> _pending;
    std::int64_t _framesBegun = 0;
    FingerMap _fingers;
    std::map<int, Vec2> _lastAt;
    // Keys of the fingers of taps and swipes: negative, so they never meet
    // a script's own finger labels.
    int _nextKey = -1;
    WavSink _wav;
    std::string _failed;
};

}  // namespace

int HeadlessRunner::Run(const CommandLine& options, std::ostream& err) {
    int code = 1;
    {
        const EndSignals signals;
        try {
            code = ScriptRun(options, err).Go();
        } catch (const std::exception& e) {
            // Caught here so that the run's folder and store are cleaned up
            // on the way out.
            err << "fretline: the run stopped: " << e.what() << "\n";
        }
    }
    EndSignals::RaiseCaught();
    return code;
}

}  // namespace platform

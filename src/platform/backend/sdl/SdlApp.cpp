#include "platform/backend/sdl/SdlApp.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/app/Application.h"
#include "platform/app/Launch.h"
#include "platform/app/Log.h"
#include "platform/audio/InputOnset.h"
#include "platform/audio/SdlAudioDevice.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/Browser.h"
#include "platform/backend/web/Page.h"
#include "platform/backend/web/WebAudioDevice.h"
#endif
#include "platform/backend/FingerMap.h"
#include "platform/backend/MainLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

namespace {

// A frame longer than this (a breakpoint, a suspended laptop) counts as this
// long, so tweens and timers do not leap.
constexpr float MAX_FRAME_SECONDS = 0.1f;
// The spread a batch of input keeps (events queued while the game was busy
// for longer than this arrive closer together than they happened).
constexpr double MAX_ONSET_SECONDS = MAX_FRAME_SECONDS;
// The pace of a display that does not tell its refresh rate.
constexpr int FALLBACK_REFRESH_RATE = 60;

// Window points to renderer pixels (they differ on high-density screens).
Vec2 ToPixels(SDL_Window* window, Renderer& renderer, float x, float y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return {x, y};
    return {x * static_cast<float>(renderer.Width()) / static_cast<float>(w),
            y * static_cast<float>(renderer.Height()) / static_cast<float>(h)};
}

// The game's "copy": onto the desktop's clipboard while the window is open.
bool ToSdlClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning(std::string("the clipboard: ") + SDL_GetError());
    return false;
}

class Window {
  public:
    Window(SDL_Window* window, std::unique_ptr<Renderer> renderer)
        : _window(window), _renderer(std::move(renderer)) {
        Renderer::SetCurrent(_renderer.get());
        Resized();
    }
    ~Window() {
        Renderer::SetCurrent(nullptr);
        _renderer.reset();
        SDL_DestroyWindow(_window);
    }

    Renderer& renderer() { return *_renderer; }

    // The input stage: every pending SDL event.
    void Input() {
        HandlePending();
        ApplySleepTimeout();
    }

    // Between frames: handles input as it arrives until `due`. false once
    // the run is to end.
    bool WaitForInput(std::chrono::steady_clock::time_point due) {
        using namespace std::chrono;
        while (!Application::QuitRequested()) {
            const auto left = duration_cast<milliseconds>(due - steady_clock::now()).count();
            if (left <= 0) {
                // Less than SDL's millisecond of waiting is left.
                std::this_thread::sleep_until(due);
                HandleBetweenFrames();
                return !Application::QuitRequested();
            }
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) != 0) HandleBetweenFrames();
        }
        return false;
    }

    static bool IsPointer(Uint32 type) {
        switch (type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                return true;
            default:
                return false;
        }
    }

    // One event as it arrives, between frames. True for pointer input.
    bool HandleNow(const SDL_Event& e) {
        const InputOnset::Scope onset(0.0);
        _betweenFrames = true;
        Handle(e);
        _betweenFrames = false;
        return IsPointer(e.type);
    }

    // The display's refresh rate, or FALLBACK_REFRESH_RATE.
    int RefreshRate() const {
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0)
            return mode.refresh_rate;
        return FALLBACK_REFRESH_RATE;
    }

    void Render() {
        Canvas::RenderScreen(*_renderer);
        _renderer->Present();
    }

  private:
    void HandleBetweenFrames() {
        _betweenFrames = true;
        HandlePending();
        _betweenFrames = false;
    }

    // Every queued event, in order; each pointer event knows how long after
    // the first pointer event of them it happened (a strum that queued while
    // a frame ran keeps its spacing in sound).
    void HandlePending() {
        SDL_Event e;
        std::optional<Uint32> firstStamp;
        Uint32 since = 0;
        while (SDL_PollEvent(&e)) {
            if (IsPointer(e.type)) {
                if (!firstStamp) firstStamp = e.common.timestamp;
                // Timestamps out of order count as simultaneous with the one before.
                since = std::max(since, e.common.timestamp - *firstStamp);
            }
            InputOnset::Scope onset(
                IsPointer(e.type) ? std::min(static_cast<double>(since) / 1000.0, MAX_ONSET_SECONDS)
                                  : 0.0);
            Handle(e);
        }
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit(0);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                Application::NotifyPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                Application::NotifyPause(false);
                break;
            case SDL_WINDOWEVENT:
                WindowEvent(e.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                Key(e.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's mouse copies of them are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                (e.type == SDL_MOUSEBUTTONDOWN ? EventSystem::PointerDown : EventSystem::PointerUp)(
                    PointerEventData::MOUSE,
                    ToPixels(_window, *_renderer, static_cast<float>(e.button.x),
                             static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                EventSystem::PointerMove(
                    PointerEventData::MOUSE,
                    ToPixels(_window, *_renderer, static_cast<float>(e.motion.x),
                             static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                EventSystem::Wheel(
                    ToPixels(_window, *_renderer, static_cast<float>(x), static_cast<float>(y)),
                    {e.wheel.preciseX, e.wheel.preciseY});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                Finger(e.tfinger);
                break;
            default:
                break;
        }
    }

    void WindowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                Application::NotifyFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Application::NotifyFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
#ifdef __EMSCRIPTEN__
            case SDL_WINDOWEVENT_HIDDEN:  // the tab went to the background
#endif
                Application::NotifyPause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
#ifdef __EMSCRIPTEN__
            case SDL_WINDOWEVENT_SHOWN:  // and came back
#endif
                if (Application::IsPaused()) Application::NotifyPause(false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Resized();
                break;
            default:
                break;
        }
    }

    void Key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        if (k.keysym.sym == SDLK_ESCAPE || k.keysym.sym == SDLK_AC_BACK) {
            // One that arrives while the loop waits belongs to the next frame.
            if (!k.repeat)
                (_betweenFrames ? EventSystem::BackKeyBetweenFrames : EventSystem::BackKey)(down);
        } else if (k.keysym.sym == SDLK_F11 && down && !k.repeat) {
            const bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }

    void Finger(const SDL_TouchFingerEvent& f) {
        const Vec2 at{f.x * static_cast<float>(_renderer->Width()),
                      f.y * static_cast<float>(_renderer->Height())};
        const auto key = static_cast<std::int64_t>(f.fingerId);
        if (f.type == SDL_FINGERDOWN) {
            EventSystem::PointerDown(_fingers.Down(key), at);
        } else if (f.type == SDL_FINGERMOTION) {
            if (auto id = _fingers.Find(key)) EventSystem::PointerMove(*id, at);
        } else if (auto id = _fingers.Up(key)) {
            EventSystem::PointerUp(*id, at);
        }
    }

    void Resized() {
        Canvas::SetScreenSize(_renderer->Width(), _renderer->Height());
    }

    void ApplySleepTimeout() {
        const bool never = Application::SleepTimeout() == Application::SLEEP_NEVER;
        if (never == _screenSaverOff) return;
        _screenSaverOff = never;
        never ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }

    SDL_Window* _window;
    std::unique_ptr<Renderer> _renderer;
    FingerMap _fingers;
    bool _screenSaverOff = false;
    bool _betweenFrames = false;
};

#ifdef __EMSCRIPTEN__
// In a browser the page owns the loop: it calls Frame at each of the
// display's refreshes, and each event as it arrives (through SDL's event
// filter, between two frames).
class BrowserRun {
  public:
    BrowserRun(SDL_Window* window, std::unique_ptr<Renderer> renderer)
        : _window(window, std::move(renderer)),
          _loop({.input = [this] { _window.Input(); }, .render = [this] { _window.Render(); }}) {
        web::Attach(&_audio);
        SDL_SetEventFilter(&BrowserRun::Arrived, this);
        Clipboard::SetSink(ToSdlClipboard);
    }
    ~BrowserRun() {
        SDL_SetEventFilter(nullptr, nullptr);
        Clipboard::SetSink({});
        _audio.Stop();
        web::Attach(nullptr);
    }

    static void Frame(void* self) { static_cast<BrowserRun*>(self)->Frame(); }

  private:
    static int Arrived(void* self, SDL_Event* e) {
        auto& run = *static_cast<BrowserRun*>(self);
        // Touches, the mouse, keys and the tab's hiding and showing (no frame
        // runs while it is hidden) are handled as they arrive. The rest (a
        // resize, which SDL's renderer must see too) and what arrives while
        // a frame runs (the game's own requests) wait in SDL's queue for the
        // next frame's input stage.
        const bool key = e->type == SDL_KEYDOWN || e->type == SDL_KEYUP;
        const bool shown =
            e->type == SDL_WINDOWEVENT &&
            (e->window.event == SDL_WINDOWEVENT_HIDDEN || e->window.event == SDL_WINDOWEVENT_SHOWN);
        if (run._inFrame || !(key || shown || Window::IsPointer(e->type))) return 1;
        if (run._window.HandleNow(*e)) run._audio.NoteInput();
        return 0;
    }

    void Frame() {
        const double start = emscripten_get_now();
        const auto seconds = static_cast<float>(
            _last < 0.0 ? 0.0 : std::min((start - _last) / 1000.0, double{MAX_FRAME_SECONDS}));
        _last = start;
        _inFrame = true;
        _loop.Frame(seconds);
        EventSystem::BeginFrame();
        _inFrame = false;
        web::NoteFrame(emscripten_get_now() - start);
        if (Application::QuitRequested()) End();
    }

    void End();

    Window _window;
    WebAudioDevice _audio;
    MainLoop _loop;
    double _last = -1.0;
    bool _inFrame = false;
};

BrowserRun* browserRun = nullptr;

void BrowserRun::End() {
    emscripten_cancel_main_loop();
    delete browserRun;
    browserRun = nullptr;
    SDL_Quit();
    browser::LeavePage();
}
#endif

}  // namespace

int SdlApp::Run(const Options& options, const std::function<void()>& start) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "fretline: no display available (%s); use --headless --script FILE to run "
                     "without one\n",
                     SDL_GetError());
        return 1;
    }
    // With no display SDL falls back to drawing off screen, where nobody
    // could see or touch the game; only a caller who asks for such a driver
    // gets it.
    // An empty SDL_VIDEODRIVER asks for nothing: SDL itself then picks one.
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || *asked == '\0')) {
        std::fprintf(stderr,
                     "fretline: no display available; use --headless --script FILE to run "
                     "without one\n");
        SDL_Quit();
        return 1;
    }
    // A touch screen sends finger events; no mouse copies of them, no
    // touch copies of the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (sdlWindow == nullptr) {
        std::fprintf(stderr,
                     "fretline: cannot open a window (%s); use --headless --script FILE to run "
                     "without one\n",
                     SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<Renderer> renderer = Renderer::ForWindow(sdlWindow);
    if (!renderer) {
        std::fprintf(stderr, "fretline: cannot draw into the window (%s)\n", SDL_GetError());
        SDL_DestroyWindow(sdlWindow);
        SDL_Quit();
        return 1;
    }
    // Presenting must not hold the main thread until the display's next
    // refresh: a touch meanwhile would reach the mixer a frame late. The
    // loop paces itself instead, waiting on input.
    SDL_RenderSetVSync(renderer->Sdl(), 0);
#ifdef __EMSCRIPTEN__
    // The page's audio starts on the first touch (web::Page); from here on
    // the browser calls the frames, and Run returns at once.
    browserRun = new BrowserRun(sdlWindow, std::move(renderer));
    start();
    emscripten_set_main_loop_arg(&BrowserRun::Frame, browserRun, 0, 0);
    return 0;
#else
    int exitCode = 0;
    {
        Window window(sdlWindow, std::move(renderer));
        SdlAudioDevice audio;
        audio.Start();  // without a device the game runs silently (logged by the device)
        MainLoop loop({.input = [&] { window.Input(); }, .render = [&] { window.Render(); }});
        Clipboard::SetSink(ToSdlClipboard);
        start();

        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        while (!Application::QuitRequested()) {
            const Clock::time_point now = Clock::now();
            const float seconds =
                std::min(std::chrono::duration<float>(now - last).count(), MAX_FRAME_SECONDS);
            last = now;
            loop.Frame(seconds);
            // The frame has seen its back key; what arrives from here on
            // belongs to the next one.
            EventSystem::BeginFrame();
            // Frames come at the target rate, else at the display's.
            const int target = Application::TargetFrameRate();
            const int fps = target > 0 ? target : window.RefreshRate();
            const auto due = now + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / fps));
            if (!window.WaitForInput(due)) break;
        }
        exitCode = Application::ExitCode();
        audio.Stop();
        Clipboard::SetSink({});
    }
    SDL_Quit();
    return exitCode;
#endif
}

}  // namespace platform

#include "platform/backend/sdl/SdlApp.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Application.h"
#include "platform/audio/InputOnset.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace platform;

std::vector<std::string> g_seen;
// Frames the probe has seen; the run ends once the back key went down, or
// after QUIT_AFTER frames without it.
std::atomic<long> g_frames{0};
bool g_quitOnBack = false;
constexpr long QUIT_AFTER = 600;
// The input onset (ms) of each pointer down.
std::vector<long> g_onsets;

// Full-screen target that notes what reaches the game.
class Probe : public Component, public IPointerDownHandler {
  public:
    void OnPointerDown(PointerEventData& data) override {
        g_onsets.push_back(std::lround(InputOnset::Seconds() * 1000.0));
        g_seen.push_back("down " + std::to_string(data.pointerId) + " at " +
                         std::to_string(static_cast<int>(data.position.x)) + "," +
                         std::to_string(static_cast<int>(data.position.y)));
    }

  protected:
    void OnFrame() override {
        g_frames.fetch_add(1);
        if (EventSystem::BackKeyDown()) g_seen.push_back("back down");
        if (g_quitOnBack && (EventSystem::BackKeyDown() || g_frames.load() >= QUIT_AFTER))
            Application::Quit(0);
    }
    void OnApplicationFocus(bool focused) override {
        g_seen.push_back(focused ? "focus gained" : "focus lost");
    }
    void OnApplicationPause(bool paused) override {
        g_seen.push_back(paused ? "paused" : "resumed");
    }
};

void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A window without a screen, and no sound card (so no audio thread), on a
// screen that the probe covers.
void StartProbeRun() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    platform::ResetEngineRunState();
    g_seen.clear();
    g_onsets.clear();
    g_frames.store(0);
    g_quitOnBack = false;
    SceneManager::Register(0, [](Scene& scene) {
        scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* probe = scene.CreateObject("Probe", canvas);
        probe->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
        probe->AddComponent<Image>();
        probe->AddComponent<Probe>();
    });
}

TEST(SdlAppTest, WindowEventsReachTheGameAndQuitEndsTheRun) {
    StartProbeRun();
    const int code = SdlApp::Run({}, [] {
        SceneManager::LoadNow(0);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
        e.window.event = SDL_WINDOWEVENT_MINIMIZED;
        Push(e);
        e.window.event = SDL_WINDOWEVENT_RESTORED;
        Push(e);
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        Push(e);
        e = {};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = 4711;
        e.tfinger.x = 0.25f;
        e.tfinger.y = 0.5f;
        Push(e);
        e = {};
        e.type = SDL_QUIT;
        Push(e);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"focus lost", "paused", "resumed",
                                                "down 0 at 320,360", "back down"}));
    platform::ResetEngineRunState();
}

// A back key pressed while the loop waits for the next frame (as a player
// presses it: the loop waits most of the time) reaches that next frame.
TEST(SdlAppThreaded, ABackKeyPressedBetweenFramesReachesTheNextFrame) {
    StartProbeRun();
    g_quitOnBack = true;
    std::thread presser;
    const int code = SdlApp::Run({}, [&] {
        SceneManager::LoadNow(0);
        presser = std::thread([] {
            // Once the game runs, the loop spends its time waiting for input.
            while (g_frames.load() < 3) std::this_thread::yield();
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.sym = SDLK_ESCAPE;
                SDL_PushEvent(&e);
            }
        });
    });
    presser.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"back down"}));
    platform::ResetEngineRunState();
}

// Touches that queued together are handled together, each with its onset
// after the first from the events' timestamps; one stamped earlier than the
// one before it counts as simultaneous with it.
TEST(SdlAppTest, QueuedTouchesKeepTheirSpacing) {
    StartProbeRun();
    const int code = SdlApp::Run({}, [] {
        SceneManager::LoadNow(0);
        const Uint32 t = SDL_GetTicks();
        Sint64 finger = 1;
        for (const Uint32 at : {t, t + 3, t + 7, t + 5, t + 500}) {
            SDL_Event e{};
            e.type = SDL_FINGERDOWN;
            e.common.timestamp = at;
            e.tfinger.fingerId = finger++;
            e.tfinger.x = 0.5f;
            e.tfinger.y = 0.5f;
            ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 1)
                << SDL_GetError();
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        Push(quit);
    });
    EXPECT_EQ(code, 0);
    // The spread kept is at most a tenth of a second.
    EXPECT_EQ(g_onsets, (std::vector<long>{0, 3, 7, 7, 100}));
    EXPECT_EQ(InputOnset::Seconds(), 0.0);
    platform::ResetEngineRunState();
}

// An empty SDL_VIDEODRIVER is no request for a driver: with no display the
// run says so and ends instead of waiting on a window nobody sees.
TEST(SdlAppTest, AnEmptyVideoDriverWithoutADisplayEndsTheRun) {
    struct SavedEnv {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedEnv> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = ::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
        ::unsetenv(name);
    }
    ::setenv("SDL_VIDEODRIVER", "", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    platform::ResetEngineRunState();
    // Only where SDL falls back to drawing off screen is there anything to
    // check (a machine may still reach a console display).
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string fallback = SDL_GetCurrentVideoDriver();
    SDL_Quit();
    if (fallback == "offscreen" || fallback == "dummy") {
        bool started = false;
        const int code = SdlApp::Run({}, [&] {
            started = true;
            SDL_Event e{};
            e.type = SDL_QUIT;
            Push(e);
        });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(started);
    }
    for (const SavedEnv& env : saved) {
        if (env.set) {
            ::setenv(env.name, env.value.c_str(), 1);
        } else {
            ::unsetenv(env.name);
        }
    }
    platform::ResetEngineRunState();
    if (fallback != "offscreen" && fallback != "dummy")
        GTEST_SKIP() << "SDL found the display driver " << fallback;
}

}  // namespace

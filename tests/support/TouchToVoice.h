// A windowed run on SDL's dummy video and audio drivers of a screen where
// every finger that goes down asks the voice mixer for a live note, while a
// thread of its own touches the screen at random moments, one touch at a
// time. For each touch it notes how long the note's request took to be
// made, and how many audio callbacks began from the touch until the one that
// took it (1: the very next one). Used by the windowed loop's test and by
// its benchmark.
#pragma once

#include <SDL.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFormat.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/backend/sdl/SdlApp.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/Wait.h"

namespace touchtest {

inline constexpr std::uint8_t NOTE = 40;

using Clock = std::chrono::steady_clock;

// Nanoseconds thread `tid` of this process has spent ready to run but waiting
// for a processor; 0 where the system does not tell.
inline std::int64_t RunQueueWait(long tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long running = 0, waiting = 0;
    return stat >> running >> waiting ? waiting : 0;
}

// Full-screen target: a finger down plays NOTE on the lowest string.
class Plucker : public platform::Component, public platform::IPointerDownHandler {
  public:
    // When the latest request was made, and the main thread's wait for a
    // processor by then (read after the mixer has taken it).
    static inline std::atomic<Clock::rep> requested{0};
    static inline std::atomic<std::int64_t> waitedByRequest{0};

    void OnPointerDown(platform::PointerEventData&) override {
        requested.store(Clock::now().time_since_epoch().count());
        waitedByRequest.store(RunQueueWait(static_cast<long>(::syscall(SYS_gettid))));
        Midi::MIDIPlayer::AddVoice(NOTE, 0);
    }
};

struct Result {
    int exitCode = -1;
    // Every touch's note was taken before the wait limit.
    bool complete = false;
    // Per touch: callbacks begun from the touch until the one taking its
    // note, and the time from the touch until the request was made.
    std::vector<std::int64_t> callbacksLate;
    std::vector<Clock::duration> requestDelay;
    // Per touch: buffer periods (rounded up) the main thread spent waiting
    // for a processor meanwhile, on a loaded machine; no loop can answer
    // sooner than it is run.
    std::vector<std::int64_t> starvedBuffers;
};

// `touches` touches, each after a pause drawn from [0, maxPause].
inline Result Run(int touches, std::chrono::milliseconds maxPause, unsigned seed) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::ResetEngineRunState();
    Midi::MIDIPlayer::ResetRunState();
    platform::SceneManager::Register(0, [](platform::Scene& scene) {
        using namespace platform;
        scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
        GameObject* engine = scene.CreateObject("MIDIPlayer");
        engine->AddComponent<Midi::MIDIPlayer>();
        std::vector<std::shared_ptr<AudioClip>> clips;
        for (int note = 40; note <= 88; ++note) {
            // Short notes: the voice table never fills.
            clips.push_back(AudioClip::FromSamples(std::to_string(note), 2, 44100,
                                                   std::vector<float>(128, 0.1f)));
        }
        Midi::MIDIPlayer::inst.store(
            engine->AddComponent<Midi::Sound>(Midi::Instrument::Acoustic, std::move(clips)));
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* target = scene.CreateObject("Target", canvas);
        target->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
        target->AddComponent<Image>();
        target->AddComponent<Plucker>();
    });

    Result result;
    std::atomic<Midi::MIDIPlayer*> player{nullptr};
    std::atomic<long> mainThread{0};
    std::thread toucher;
    auto push = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 1;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.5f;
        SDL_PushEvent(&e);
    };
    // A small window: the run measures input, not drawing.
    result.exitCode = platform::SdlApp::Run({.width = 320, .height = 180}, [&] {
        platform::Application::SetTargetFrameRate(60);
        platform::SceneManager::LoadNow(0);
        player.store(Midi::MIDIPlayer::instance);
        mainThread.store(static_cast<long>(::syscall(SYS_gettid)));
        toucher = std::thread([&, seed] {
            Midi::MIDIPlayer* mixer = player.load();
            std::mt19937 random(seed);
            std::uniform_int_distribution<long> pause(0, maxPause.count());
            // The device is running once callbacks come.
            bool ok = testutil::WaitUntil([&] { return mixer->CallbacksBegun() >= 2; });
            for (int i = 0; ok && i < touches; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
                const std::int64_t waitedBefore = RunQueueWait(mainThread.load());
                const std::uint64_t before = mixer->CallbacksBegun();
                const Clock::time_point touched = Clock::now();
                push(SDL_FINGERDOWN);
                // A callback that began while the touch was pushed counts as
                // the one playing at the touch.
                const std::uint64_t playing = std::max(before, mixer->CallbacksBegun());
                ok = testutil::WaitUntil(
                    [&] { return mixer->LiveVoicesTaken() >= static_cast<std::uint64_t>(i + 1); });
                if (ok) {
                    result.callbacksLate.push_back(
                        static_cast<std::int64_t>(mixer->LastLiveVoiceCallback()) -
                        static_cast<std::int64_t>(playing));
                    const std::int64_t bufferNs = std::int64_t{1'000'000'000} *
                                                  platform::AudioFormat::BUFFER_FRAMES /
                                                  platform::AudioFormat::SAMPLE_RATE;
                    const std::int64_t waited = Plucker::waitedByRequest.load() - waitedBefore;
                    result.starvedBuffers.push_back((waited + bufferNs - 1) / bufferNs);
                    result.requestDelay.push_back(
                        Clock::time_point(Clock::duration(Plucker::requested.load())) - touched);
                }
                push(SDL_FINGERUP);
            }
            result.complete = ok;
            push(SDL_QUIT);
        });
    });
    if (toucher.joinable()) toucher.join();
    platform::ResetEngineRunState();
    Midi::MIDIPlayer::ResetRunState();
    return result;
}

}  // namespace touchtest

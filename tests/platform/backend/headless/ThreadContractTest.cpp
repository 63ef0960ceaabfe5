// The thread contract checks fire where a contract is broken: from a render
// of the headless device (the audio thread) and from a thread that is not
// the main one. The failure handler records instead of aborting. Live only
// in builds without NDEBUG.
//
// One case calls in from a thread of its own, hence the suite's name.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/ThreadCheck.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/rx/EventStream.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"

namespace {

using namespace platform;

std::mutex failuresMutex;
std::vector<std::string> failures;

void Record(const char* contract, const char* function, const char*, int) {
    std::lock_guard lock(failuresMutex);
    failures.push_back(std::string(function) + ": " + contract);
}

class ThreadContractThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "the checks are compiled out with NDEBUG";
#endif
        ResetEngineRunState();
        failures.clear();
        _previous = threadcheck::SetFailureHandler(&Record);
    }
    void TearDown() override {
        if (_previous != nullptr) threadcheck::SetFailureHandler(_previous);
        ResetEngineRunState();
    }

    // Calls `fn` from inside a render of a headless device: a tap of the
    // final mix.
    static void FromRender(const std::function<void(AudioMixer&)>& fn) {
        AudioMixer mixer;
        HeadlessAudioDevice device(&mixer);
        ASSERT_TRUE(device.Start());
        const int tap = mixer.AddTap([&](const float*, int, int) { fn(mixer); });
        (void)device.Pull(64);
        mixer.RemoveTap(tap);
        device.Stop();
    }

    static void FromOtherThread(const std::function<void()>& fn) {
        std::thread(fn).join();
    }

  private:
    threadcheck::FailureHandler _previous = nullptr;
};

TEST_F(ThreadContractThreaded, EachBrokenContractIsReportedOnceWithItsName) {
    EventStream<int> stream;
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::string reported;
    };
    const Case cases[] = {
        {"a stream published from a render",
         [&] { FromRender([&](AudioMixer&) { stream.Publish(1); }); },
         "Publish: not on the audio thread"},
        {"work posted to the main thread from a render",
         [] { FromRender([](AudioMixer&) { MainThread::Post([] {}); }); },
         "Post: not on the audio thread"},
        {"a mixer call from a render",
         [] { FromRender([](AudioMixer& mixer) { mixer.Collect(); }); },
         "Collect: main thread only"},
        {"the frame pass off the main thread",
         [] { FromOtherThread([] { SceneManager::Update(); }); }, "Update: main thread only"},
        {"the store off the main thread",
         [] { FromOtherThread([] { (void)PlayerPrefs::Path(); }); }, "S: main thread only"},
    };
    for (const Case& c : cases) {
        failures.clear();
        c.breakIt();
        EXPECT_EQ(failures, std::vector<std::string>{c.reported}) << c.name;
    }
}

// A device stopped from its own render: the mixer's stop is for the main
// thread, and only while no render runs.
TEST_F(ThreadContractThreaded, StoppingTheMixerInsideARenderBreaksBothOfItsContracts) {
    FromRender([](AudioMixer& mixer) { mixer.Stop(); });
    ASSERT_GE(failures.size(), 2u);
    EXPECT_EQ(failures[0], "Stop: main thread only");
    EXPECT_EQ(failures[1], "Stop: while no render runs");
}

// Main-thread code that runs where it should reports nothing, also from a
// test thread that reset the engine and so became the main thread.
TEST_F(ThreadContractThreaded, TheThreadThatResetsTheEngineIsTheMainThread) {
    std::thread([] {
        ResetEngineRunState();
        SceneManager::Update();
        SceneManager::EndOfFrame();
        (void)PlayerPrefs::Path();
        MainThread::Drain();
    }).join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    ResetEngineRunState();
    SceneManager::Update();
    EXPECT_TRUE(failures.empty());
}

}  // namespace

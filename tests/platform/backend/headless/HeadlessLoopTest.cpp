/*
 * Steps the engine through frames of virtual time, a sixtieth of a second each, and checks their
 * order and timing. Tests hook input, render or audio callbacks into a HeadlessLoop, or put a
 * Probe component in the scene, and compare what was logged or counted. Engine state is static, so
 * the fixture resets it before and after each test.
 */
#include "platform/backend/headless/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Application.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace {

using platform::Application;
using platform::Component;
using platform::HeadlessLoop;
using platform::MainThread;
using platform::Routine;
using platform::SceneManager;
using platform::Time;
using platform::Tween;
using platform::TweenManager;

// Written by Probe and the loop callbacks in the order they are called; `ResetAll` empties it
// between tests.
std::vector<std::string> g_log;

// Touches every stage of the frame once, on the first frame.
class Probe : public Component {
  protected:
    void OnFrame() override {
        g_log.push_back("frame");
        // The work below is started once, so "posted" and "end of frame" belong to the first frame
        // and are missing from the second.
        if (_started) return;
        _started = true;
        // Ten seconds is far longer than the two frames stepped, so the tween still logs in the
        // second one.
        Tween::To([] { return 0.0f; }, [](float) { g_log.push_back("tween"); }, 1.0f, 10.0f);
        MainThread::Post([] { g_log.push_back("posted"); });
        StartRoutine(AtEnd());
    }
    void OnApplicationFocus(bool focused) override {
        g_log.push_back(focused ? "focus gained" : "focus lost");
    }
    void OnApplicationPause(bool paused) override {
        g_log.push_back(paused ? "paused" : "resumed");
    }

  private:
    Routine AtEnd() {
        // The routine is suspended here and resumes in the same frame, after posted work and
        // before render.
        co_await platform::EndOfFrame();
        g_log.push_back("end of frame");
    }
    bool _started = false;
};

class HeadlessLoopTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        platform::ResetEngineRunState();
        g_log.clear();
    }
    static void AddProbe() { SceneManager::Current().CreateObject("Probe")->AddComponent<Probe>(); }
};

TEST_F(HeadlessLoopTest, AFrameRunsItsStagesInOrder) {
    AddProbe();
    HeadlessLoop loop({
        .input = [] { g_log.push_back("input"); },
        .render = [] { g_log.push_back("render"); },
        .audio = [](int) { g_log.push_back("audio"); },
    });
    loop.Step();
    loop.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"input", "frame", "tween", "posted", "end of frame",
                                               "render", "audio", "input", "frame", "tween",
                                               "render", "audio"}));
}

TEST_F(HeadlessLoopTest, VirtualSecondsAreSixtyFramesAndTheSampleRateExactly) {
    std::vector<int> pulls;
    // At 48000 samples a second, each of the 60 frames pulls 48000 / 60 = 800.
    HeadlessLoop loop({.audio = [&](int frames) { pulls.push_back(frames); }}, 48000);
    EXPECT_EQ(loop.RunFor(0.5), 30);
    EXPECT_EQ(loop.RunFor(0.5), 30);
    // Half a frame is rounded up to a whole one, which brings the total to 30 + 30 + 1 = 61.
    EXPECT_EQ(loop.RunFor(1.0 / 120), 1);
    EXPECT_EQ(loop.RunFor(0), 0);
    EXPECT_EQ(loop.RunFor(-1), 0);
    EXPECT_EQ(Time::frameCount, 61);
    EXPECT_NEAR(Time::unscaledTime, 61.0 / 60, 1e-5);
    ASSERT_EQ(pulls.size(), 61u);
    for (int frames : pulls) EXPECT_EQ(frames, 800);

    // 44 100 is not a multiple of 60: the pulls alternate but add up.
    HeadlessLoop cd({}, 44100);
    cd.RunFor(1.0);
    EXPECT_EQ(cd.AudioFrames(), 44100);
}

TEST_F(HeadlessLoopTest, TimeScaleStopsScaledTimeOnly) {
    HeadlessLoop loop;
    Time::timeScale = 0.0f;
    loop.RunFor(1.0);
    EXPECT_EQ(Time::time, 0.0);
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-5);
}

TEST_F(HeadlessLoopTest, FocusAndPauseReachComponentsWhileTheLoopLives) {
    AddProbe();
    {
        // The inner scope ends the loop's life while the probe lives on, so the last NotifyFocus
        // must add nothing to the log.
        HeadlessLoop loop;
        Application::NotifyFocus(false);
        Application::NotifyPause(true);
        Application::NotifyPause(false);
        Application::NotifyFocus(true);
    }
    Application::NotifyFocus(false);  // no loop: nobody listens
    EXPECT_EQ(g_log, (std::vector<std::string>{"focus lost", "paused", "resumed", "focus gained"}));
}

TEST_F(HeadlessLoopTest, QuitEndsTheRunAfterTheCurrentFrame) {
    int frames = 0;
    HeadlessLoop loop({.render = [&] {
        // Quitting during render lets frame 3 finish and gives Run its exit code. The request
        // stays in force, so the later RunFor runs no frames.
        if (++frames == 3) Application::Quit(7);
    }});
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(loop.RunFor(10.0), 0);
}

}  // namespace

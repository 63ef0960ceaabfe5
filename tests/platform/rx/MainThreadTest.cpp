/*
 * Drives the main-thread queue, its timers and the per-frame event through simulated frames. A
 * frame advances Time and then drains, and the drain runs posted work, due timers and frame
 * subscribers in that order. Work created during a drain waits for the next one, so a callback
 * can't keep a drain going by adding more. Tests without the fixture reset the global state by
 * hand, since the clock and the queue are shared by the whole process.
 */
#include "platform/rx/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rx/EventStream.h"
#include "platform/rx/RxTestUtil.h"
#include "platform/scene/Time.h"

namespace {

using platform::MainThread;
using platform::Subscription;
using platform::Time;

class MainThreadTest : public rxtest::FrameClockTest {};

TEST_F(MainThreadTest, ADrainRunsPostedThenTimersThenTheFrame) {
    std::vector<std::string> calls;
    auto frame = MainThread::OnFrame().Subscribe(
        [&](long n) { calls.push_back("frame" + std::to_string(n)); });
    auto timer = MainThread::After(0.0, [&] { calls.push_back("timer"); });
    MainThread::Post([&] {
        calls.push_back("post1");
        // Posted while the drain is running, so it waits for the second frame, where it still
        // comes ahead of that frame's event.
        MainThread::Post([&] { calls.push_back("post3"); });
    });
    MainThread::Post([&] { calls.push_back("post2"); });
    // Only two items are queued, because the nested post does not exist until post1 runs.
    EXPECT_EQ(MainThread::PostedCount(), 2u);
    Frame(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"post1", "post2", "timer", "frame1"}));
    calls.clear();
    Frame(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"post3", "frame2"}));
}

TEST_F(MainThreadTest, AFailingItemIsReportedAndTheDrainGoesOn) {
    std::vector<std::string> calls;
    MainThread::Post([] { throw std::runtime_error("posted broke"); });
    MainThread::Post([&] { calls.push_back("post"); });
    auto timer = MainThread::After(0.0, [] { throw std::runtime_error("timer broke"); });
    auto frame = MainThread::OnFrame().Subscribe([&](long) { calls.push_back("frame"); });
    // Failures are reported on stderr, so the capture has to be in place before the frame that
    // raises them.
    testing::internal::CaptureStderr();
    Frame(0.1f);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, (std::vector<std::string>{"post", "frame"}));
    EXPECT_NE(err.find("posted broke"), std::string::npos);
    EXPECT_NE(err.find("timer broke"), std::string::npos);
}

// One row of the clock table: which clock a one-second timer uses, the time scale in force and the
// frame on which it should fire.
struct ClockCase {
    const char* name;
    bool unscaled;
    float timeScale;
    int framesToFire;  // frames of 0.25 s until a 1 s timer fires; 0 = never (in 8)
};

// The case's name, not its bytes, in the test log.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class MainThreadClockTest : public rxtest::FrameClockTest,
                            public ::testing::WithParamInterface<ClockCase> {};

TEST_P(MainThreadClockTest, ATimerFollowsItsClock) {
    const auto& c = GetParam();
    Time::timeScale = c.timeScale;
    int firedAt = 0;
    // Declared outside the loop so that the callback can read the number of the frame now running;
    // firedAt stays 0 if the timer does not fire.
    int frame = 0;
    auto timer = MainThread::After(
        1.0, [&] { firedAt = frame; }, c.unscaled);
    for (frame = 1; frame <= 8; ++frame) Frame(0.25f);
    EXPECT_EQ(firedAt, c.framesToFire);
}

// At full speed four frames of 0.25 s make up the second. At half speed a frame adds 0.125 s, so
// it takes eight, and a scale of 0 stops the scaled clock altogether. Unscaled timers need four
// frames whatever the scale.
INSTANTIATE_TEST_SUITE_P(Clocks, MainThreadClockTest,
                         ::testing::Values(ClockCase{"Scaled", false, 1.0f, 4},
                                           ClockCase{"ScaledHalfSpeed", false, 0.5f, 8},
                                           ClockCase{"ScaledPaused", false, 0.0f, 0},
                                           ClockCase{"UnscaledPaused", true, 0.0f, 4},
                                           ClockCase{"UnscaledDoubleSpeed", true, 2.0f, 4}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST_F(MainThreadTest, DueTimersRunLongestOverdueFirst) {
    std::vector<std::string> calls;
    auto late = MainThread::After(0.5, [&] { calls.push_back("late"); });
    auto early = MainThread::After(0.2, [&] { calls.push_back("early"); });
    auto tie = MainThread::After(0.2, [&] { calls.push_back("tie"); });
    // One long frame makes all three due together. They run by due time, 0.2 before 0.5, and the
    // two that tie keep the order in which they were made.
    Frame(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "tie", "late"}));
}

TEST_F(MainThreadTest, ATimerMadeDuringADrainWaitsForTheNext) {
    int inner = 0;
    Subscription innerTimer;
    auto outer =
        MainThread::After(0.0, [&] { innerTimer = MainThread::After(0.0, [&] { ++inner; }); });
    Frame(0.1f);
    EXPECT_EQ(inner, 0);
    Frame(0.1f);
    EXPECT_EQ(inner, 1);
}

TEST_F(MainThreadTest, DisposingCancelsEvenFromADueTimer) {
    int fired = 0;
    Subscription second;
    // Both timers fall due in the same drain, and this one runs first, so it cancels the second
    // when that is already due but has not run.
    auto first = MainThread::After(0.1, [&] { second.Dispose(); });
    second = MainThread::After(0.1, [&] { ++fired; });
    auto cancelled = MainThread::After(0.1, [&] { ++fired; });
    cancelled.Dispose();
    // Three timers were made, and the disposed one leaves the count at once rather than at the
    // next drain.
    EXPECT_EQ(MainThread::TimerCount(), 2u);
    Frame(0.5f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(MainThread::TimerCount(), 0u);
}

TEST_F(MainThreadTest, EveryFiresOncePerPeriodAndAtMostOncePerDrain) {
    std::vector<double> at;
    auto every = MainThread::Every(0.5, [&] { at.push_back(Time::time); });
    // The clock reads 0.25, 0.5, 0.75, 1.0, 2.25, 2.5 and 2.75 after these frames. Such quarters
    // are exact in binary, so the recorded times can be compared for equality.
    for (float dt : {0.25f, 0.25f, 0.25f, 0.25f, 1.25f, 0.25f, 0.25f}) Frame(dt);
    // Due at 0.5, 1.0; the long frame to 2.25 fires once and skips to 2.5.
    EXPECT_EQ(at, (std::vector<double>{0.5, 1.0, 2.25, 2.5}));
    every.Dispose();
    // The next firing would be due at 3.0 and this frame reaches 3.75, so an unchanged count
    // proves the timer is gone.
    Frame(1.0f);
    EXPECT_EQ(at.size(), 4u);
}

TEST_F(MainThreadTest, EveryWithoutAPeriodFiresEachDrain) {
    int ticks = 0;
    auto every = MainThread::Every(0.0, [&] { ++ticks; });
    // Frames of zero length leave the clock where it is, so the firings come from the drains and
    // not from time passing.
    for (int i = 0; i < 3; ++i) Frame(0.0f);
    EXPECT_EQ(ticks, 3);
}

TEST_F(MainThreadTest, ResetForgetsEverythingWithoutRunningIt) {
    int runs = 0;
    MainThread::Post([&] { ++runs; });
    auto timer = MainThread::After(0.0, [&] { ++runs; });
    auto frame = MainThread::OnFrame().Subscribe([&](long) { ++runs; });
    // Reset while the timer and frame handles are still held, which shows that the reset itself
    // drops the work and not the handles' disposal.
    MainThread::ResetRunState();
    Frame(1.0f);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(MainThread::PostedCount(), 0u);
    EXPECT_TRUE(MainThread::IsMainThread());
}

TEST(MainThreadThreaded, PostsFromManyThreadsAllRunInEachThreadsOrder) {
    // No fixture here, so state left by an earlier test is cleared first; the calling thread is
    // the main thread from then on.
    MainThread::ResetRunState();
    constexpr int THREADS = 6;
    constexpr int POSTS = 500;
    // Only posted callbacks write to these vectors, and they run on the main thread, so no lock is
    // needed.
    std::vector<std::vector<int>> seen(THREADS);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            if (!MainThread::IsMainThread()) offMain.fetch_add(1);
            for (int i = 0; i < POSTS; ++i) {
                MainThread::Post([&seen, t, i] {
                    EXPECT_TRUE(MainThread::IsMainThread());
                    seen[t].push_back(i);
                });
            }
        });
    }
    // Drains while the posters are still at it.
    for (int i = 0; i < 20; ++i) MainThread::Drain();
    for (auto& t : threads) t.join();
    // Picks up what was posted after the last of the twenty drains. With the posters joined,
    // nothing more can arrive.
    MainThread::Drain();
    EXPECT_EQ(offMain.load(), THREADS);
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(POSTS));
        // Posts from one thread must run in the order it made them; how the threads interleave is
        // left open.
        for (int i = 0; i < POSTS; ++i) ASSERT_EQ(seen[t][i], i);
    }
    MainThread::ResetRunState();
}

TEST(MainThreadThreaded, ATimerMadeOffTheMainThreadCountsFromTheNextDrain) {
    Time::ResetRunState();
    MainThread::ResetRunState();
    std::atomic<int> fired{0};
    Subscription timer;
    // Joined at once, so the timer is handed over before the clock moves. Counted from the call at
    // time 0 it would be due at 0.5 and fire in the first drain.
    std::thread([&] { timer = MainThread::After(0.5, [&] { fired.fetch_add(1); }); }).join();
    Time::Advance(1.0f);
    MainThread::Drain();  // registers: due at 1.5
    EXPECT_EQ(fired.load(), 0);
    Time::Advance(0.25f);
    // The clock stands at 1.25, still short of 1.5, so the timer must hold until the following
    // quarter second.
    MainThread::Drain();
    EXPECT_EQ(fired.load(), 0);
    Time::Advance(0.25f);
    MainThread::Drain();
    EXPECT_EQ(fired.load(), 1);
    MainThread::ResetRunState();
    Time::ResetRunState();
}

}  // namespace

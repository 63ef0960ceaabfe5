/*
 * Checks the functions that create streams from nothing: fixed results, a function to run, timers,
 * intervals and frame ticks. Those that need no clock deliver and end while being subscribed, so
 * their recorders are checked at once. The timed ones are driven by Frame, and disposing them must
 * also remove what they registered with the main thread.
 */
#include "platform/rx/Streams.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rx/MainThread.h"
#include "platform/rx/RxTestUtil.h"
#include "platform/rx/Signal.h"
#include "platform/scene/Time.h"

namespace {

using platform::MainThread;
using platform::Signal;
using platform::Streams;
using platform::Time;
using rxtest::Recorder;

class StreamsTest : public rxtest::FrameClockTest {};

TEST_F(StreamsTest, ReturnEmptyAndThrowEndAtOnce) {
    Recorder<std::string> returned, empty, thrown;
    auto a = returned.Attach(Streams::Return(std::string("x")));
    auto b = empty.Attach(Streams::Empty<std::string>());
    auto c = thrown.Attach(
        Streams::Throw<std::string>(std::make_exception_ptr(std::runtime_error("bad"))));
    EXPECT_EQ(returned.values, std::vector<std::string>{"x"});
    EXPECT_EQ(returned.completions, 1);
    EXPECT_TRUE(empty.values.empty());
    EXPECT_EQ(empty.completions, 1);
    EXPECT_EQ(thrown.ErrorMessage(), "bad");
}

TEST_F(StreamsTest, StartRunsItsFunctionAtEachSubscription) {
    int runs = 0;
    // Nothing runs yet; each subscription calls the function, so the two recorders see 1 and 2.
    auto started = Streams::Start([&] { return ++runs; });
    Recorder<int> a, b;
    auto sa = a.Attach(started);
    auto sb = b.Attach(started);
    EXPECT_EQ(a.values, std::vector<int>{1});
    EXPECT_EQ(b.values, std::vector<int>{2});
    EXPECT_EQ(a.completions + b.completions, 2);

    Recorder<Signal> done;
    // A function that returns nothing still gives one value, a Signal, before the completion.
    auto sd = done.Attach(Streams::Start([&] { ++runs; }));
    EXPECT_EQ(done.values.size(), 1u);
    EXPECT_EQ(done.completions, 1);

    Recorder<int> failed;
    auto sf = failed.Attach(Streams::Start([]() -> int { throw std::runtime_error("start"); }));
    EXPECT_TRUE(failed.values.empty());
    EXPECT_EQ(failed.ErrorMessage(), "start");
}

TEST_F(StreamsTest, TimerFiresOnceOnItsClock) {
    Recorder<long> scaled, unscaled;
    auto a = scaled.Attach(Streams::Timer(0.5));
    auto b = unscaled.Attach(Streams::Timer(0.5, true));
    // At half scale a frame of 0.5 moves the scaled clock by 0.25 only, so the scaled timer needs
    // two frames where the unscaled one needs one.
    Time::timeScale = 0.5f;
    Frame(0.5f);
    EXPECT_TRUE(scaled.values.empty());
    EXPECT_EQ(unscaled.values, std::vector<long>{0});
    EXPECT_EQ(unscaled.completions, 1);
    Frame(0.5f);
    EXPECT_EQ(scaled.values, std::vector<long>{0});
    EXPECT_EQ(scaled.completions, 1);
}

TEST_F(StreamsTest, DisposingATimerCancelsIt) {
    Recorder<long> seen;
    auto sub = seen.Attach(Streams::Timer(0.5));
    sub.Dispose();
    EXPECT_EQ(MainThread::TimerCount(), 0u);
    Frame(1.0f);
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(StreamsTest, IntervalCountsItsTicksUntilDisposed) {
    Recorder<long> seen;
    auto sub = seen.Attach(Streams::Interval(0.25));
    // One tick falls due in each frame, and the ticks are numbered from 0.
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    EXPECT_EQ(seen.values, (std::vector<long>{0, 1, 2, 3}));
    sub.Dispose();
    Frame(0.25f);
    EXPECT_EQ(seen.values.size(), 4u);
    EXPECT_FALSE(seen.Ended());
}

TEST_F(StreamsTest, EveryFrameTicksAtEachDrainWithTheFrameCount) {
    Recorder<long> seen;
    // The ticks carry 1, 2 and 3 here; skipping one leaves 2 and 3.
    auto sub = seen.Attach(Streams::EveryFrame().Skip(1));
    for (int i = 0; i < 3; ++i) Frame(0.016f);
    EXPECT_EQ(seen.values, (std::vector<long>{2, 3}));
    sub.Dispose();
    // All frame ticks come from this shared event, so a disposed stream must not stay subscribed
    // to it.
    EXPECT_EQ(MainThread::OnFrame().SubscriberCount(), 0u);
}

}  // namespace

/*
 * Checks the stream operators that shift delivery in time or between threads: delay, timeout,
 * handing over to the main thread and subscribing on a pool. Most tests push values by hand
 * through a source, record what comes out, and move the clock with Frame, so they need no real
 * waiting. The pool tests that expect a result first wait until the pool is idle and then run a
 * Frame, because the result is delivered only in that drain. The subscription handle stays in a
 * local until the test ends, since dropping it would end the subscription.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rx/EventStream.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/RxTestUtil.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Streams.h"
#include "platform/rx/ThreadPool.h"
#include "platform/rx/TimeoutError.h"
#include "platform/scene/Time.h"
#include "support/Wait.h"

namespace {

using platform::MainThread;
using platform::Streams;
using platform::ThreadPool;
using platform::Time;
using platform::TimeoutError;
using rxtest::ManualSource;
using rxtest::Recorder;

class StreamScheduleTest : public rxtest::FrameClockTest {};

TEST_F(StreamScheduleTest, DelayDeliversValuesAndTheEndLaterInOrder) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Delay(0.5));
    // Value 1 is sent at 0 and falls due at 0.5. Value 2 and the end are sent at 0.25 and fall due
    // at 0.75, so the second frame delivers 1 alone and the third delivers 2 and then the end.
    source.Next(1);
    Frame(0.25f);
    source.Next(2);
    source.Complete();
    EXPECT_TRUE(seen.values.empty());
    Frame(0.25f);
    EXPECT_EQ(seen.values, std::vector<int>{1});
    EXPECT_FALSE(seen.Ended());
    Frame(0.25f);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(MainThread::TimerCount(), 0u);
}

TEST_F(StreamScheduleTest, DelayPassesAnErrorAtOnceAndDropsWhatWaits) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Delay(0.5));
    source.Next(1);
    source.Error("failed");
    EXPECT_EQ(seen.ErrorMessage(), "failed");
    // This goes well past 0.5, when the 1 would have been due, so an empty list means it was
    // dropped and not just late.
    Frame(1.0f);
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(StreamScheduleTest, DisposingADelayCancelsItsTimers) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Delay(0.5));
    source.Next(1);
    source.Next(2);
    // Each waiting value holds a timer of its own.
    EXPECT_EQ(MainThread::TimerCount(), 2u);
    sub.Dispose();
    EXPECT_EQ(MainThread::TimerCount(), 0u);
    EXPECT_EQ(source.Active(), 0);
    Frame(1.0f);
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(StreamScheduleTest, DelayUnscaledRunsWhileTimeIsPaused) {
    ManualSource<int> source;
    Recorder<int> scaled, unscaled;
    auto a = scaled.Attach(source.AsStream().Delay(0.5));
    auto b = unscaled.Attach(source.AsStream().Delay(0.5, true));
    // At scale 0 the scaled clock stands still, so the coming frame of 1.0 moves only the unscaled
    // delay past its 0.5.
    Time::timeScale = 0.0f;
    source.Next(1);
    Frame(1.0f);
    EXPECT_TRUE(scaled.values.empty());
    EXPECT_EQ(unscaled.values, std::vector<int>{1});
}

TEST_F(StreamScheduleTest, TimeoutRestartsWithEachValue) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Timeout(1.0));
    // The values arrive at 0.75, 1.5 and 2.25. Each comes within 1.0 of the one before, though the
    // total is far longer than the limit.
    for (int i = 0; i < 3; ++i) {
        Frame(0.75f);
        source.Next(i);
    }
    EXPECT_FALSE(seen.Ended());
    // The clock is now 0.75 past the last value. The next 0.25 brings the gap to exactly 1.0,
    // which is enough to time out.
    Frame(0.75f);
    EXPECT_FALSE(seen.Ended());
    Frame(0.25f);
    EXPECT_EQ(seen.values, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(seen.ErrorIs<TimeoutError>());
    EXPECT_EQ(source.Active(), 0);
}

TEST_F(StreamScheduleTest, TimeoutCountsFromSubscribing) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Timeout(0.5));
    // No value was ever sent, so the wait can only have begun at the subscription.
    Frame(0.5f);
    EXPECT_TRUE(seen.ErrorIs<TimeoutError>());
}

TEST_F(StreamScheduleTest, AStreamThatEndsInTimeLeavesNoTimer) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Timeout(0.5));
    source.Complete();
    // Counted before the next frame, so the completion itself must have cancelled the timer; one
    // that merely ran out later would still show here.
    EXPECT_EQ(MainThread::TimerCount(), 0u);
    Frame(1.0f);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(seen.errors, 0);
}

TEST_F(StreamScheduleTest, ObserveOnMainWaitsForTheDrainAndKeepsOrder) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().ObserveOnMain());
    source.Next(1);
    source.Next(2);
    source.Complete();
    EXPECT_TRUE(seen.values.empty());
    EXPECT_FALSE(seen.Ended());
    // A frame of zero seconds drains the main thread's queue without moving the clock.
    Frame(0.0f);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen.completions, 1);
}

TEST_F(StreamScheduleTest, DisposingBeforeTheDrainDropsWhatWasQueued) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().ObserveOnMain());
    source.Next(1);
    // The 1 is already queued for the main thread here, so disposing has to stop a delivery that
    // is under way.
    sub.Dispose();
    Frame(0.0f);
    EXPECT_TRUE(seen.values.empty());
}

// The separate suite name lets a test filter pick out the tests that use real threads.
class StreamScheduleThreaded : public rxtest::FrameClockTest {};

TEST_F(StreamScheduleThreaded, WorkOnThePoolResultOnTheMainThread) {
    ThreadPool pool(2);
    const auto mainId = std::this_thread::get_id();
    std::atomic<bool> ranOffMain{false};
    Recorder<int> seen;
    bool deliveredOnMain = true;
    auto sub = Streams::Start([&] {
                   // Written on a worker and read by the test, hence the atomic. The recorder and
                   // deliveredOnMain can be plain because their handlers run inside Frame.
                   ranOffMain.store(std::this_thread::get_id() != mainId);
                   return 42;
               })
                   .SubscribeOnPool(pool)
                   .ObserveOnMain()
                   .Subscribe(
                       [&](int v) {
                           deliveredOnMain = deliveredOnMain && MainThread::IsMainThread();
                           seen.values.push_back(v);
                       },
                       [&](std::exception_ptr) { ++seen.errors; }, [&] { ++seen.completions; });
    // The work is finished once this returns, so a list that is still empty shows that the result
    // waits for the drain.
    pool.WaitIdle();
    EXPECT_TRUE(seen.values.empty());
    Frame(0.0f);
    EXPECT_TRUE(ranOffMain.load());
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_EQ(seen.values, std::vector<int>{42});
    EXPECT_EQ(seen.completions, 1);
}

TEST_F(StreamScheduleThreaded, AnExceptionOnThePoolArrivesAsTheError) {
    Recorder<int> seen;
    // The return type must be spelled out: a lambda that only throws would be deduced as void, and
    // the stream would not carry int.
    auto sub = seen.Attach(Streams::Start([]() -> int { throw std::runtime_error("no luck"); })
                               .SubscribeOnPool()
                               .ObserveOnMain());
    ThreadPool::Shared().WaitIdle();
    Frame(0.0f);
    EXPECT_EQ(seen.ErrorMessage(), "no luck");
}

TEST_F(StreamScheduleThreaded, DisposingBeforeThePoolGetsToItSkipsTheWork) {
    ThreadPool pool(1);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Keeps the only worker busy until release is set, so the subscription's job has to stay in
    // the queue.
    pool.Submit([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    std::atomic<int> runs{0};
    Recorder<int> seen;
    auto sub = seen.Attach(Streams::Start([&] { return runs.fetch_add(1); }).SubscribeOnPool(pool));
    sub.Dispose();
    {
        // The blocked job must be let go before WaitIdle, which would otherwise wait for it
        // forever.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    pool.WaitIdle();
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(StreamScheduleThreaded, EventsPublishedOnWorkersAreDeliveredOnMainInOrder) {
    platform::EventStream<int> progress;
    std::vector<int> seen;
    auto sub = progress.AsStream().ObserveOnMain().Subscribe([&](int v) { seen.push_back(v); });
    std::jthread worker([&] {
        for (int i = 0; i < 100; ++i) progress.Publish(i);
    });
    // The condition runs a frame itself, because without a drain nothing the worker publishes
    // would reach seen.
    EXPECT_TRUE(testutil::WaitUntil([&] {
        Frame(0.0f);
        return seen.size() >= 100;
    })) << seen.size()
        << " events delivered";
    worker.join();
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i) expected[i] = i;
    EXPECT_EQ(seen, expected);
}

}  // namespace

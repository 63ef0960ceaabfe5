/*
 * Checks that a pool runs its jobs on its own workers, survives jobs that throw and finishes its
 * queue before it is destroyed. Tests wait with WaitIdle or the pool's destructor before they read
 * what the jobs wrote.
 */
#include "platform/rx/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using platform::ThreadPool;

TEST(ThreadPoolThreaded, RunsEveryJobOnItsWorkers) {
    ThreadPool pool(3);
    std::atomic<int> done{0};
    // Guards the set, which several workers fill at once.
    std::mutex m;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; ++i) {
        pool.Submit([&] {
            {
                std::lock_guard lock(m);
                threads.insert(std::this_thread::get_id());
            }
            done.fetch_add(1);
        });
    }
    pool.WaitIdle();
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(threads.size(), 3u);
}

TEST(ThreadPoolThreaded, AThrowingJobIsReportedAndTheWorkerGoesOn) {
    ThreadPool pool(1);
    std::atomic<int> after{0};
    testing::internal::CaptureStderr();
    pool.Submit([] { throw std::runtime_error("job broke"); });
    // There is one worker only, so this job can run only if that worker outlives the exception
    // before it.
    pool.Submit([&] { after.fetch_add(1); });
    pool.WaitIdle();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after.load(), 1);
    EXPECT_NE(err.find("job broke"), std::string::npos);
}

TEST(ThreadPoolThreaded, DestructionFinishesQueuedJobsAndWhatTheySubmit) {
    // Declared outside the block because jobs still write to it while the pool is being destroyed.
    std::atomic<int> done{0};
    {
        ThreadPool pool(1);
        for (int i = 0; i < 5; ++i) {
            pool.Submit([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Some of these calls come while the destructor is already waiting, and they must
                // still be accepted: five jobs and five more from within make 10.
                pool.Submit([&] { done.fetch_add(1); });
                done.fetch_add(1);
            });
        }
    }
    EXPECT_EQ(done.load(), 10);
}

TEST(ThreadPoolThreaded, SizesAreSound) {
    // A request for no workers still gives one, as otherwise the job below would never run.
    ThreadPool none(0);
    EXPECT_EQ(none.WorkerCount(), 1u);
    std::atomic<bool> ran{false};
    none.Submit([&] { ran.store(true); });
    none.WaitIdle();
    EXPECT_TRUE(ran.load());
    EXPECT_GE(ThreadPool::Shared().WorkerCount(), 2u);
    EXPECT_LE(ThreadPool::Shared().WorkerCount(), 8u);
}

}  // namespace

#include "platform/rx/ThreadPool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

ThreadPool::ThreadPool(std::size_t workerCount) {
    // A pool without workers would take jobs and never run them.
    workerCount = std::max<std::size_t>(workerCount, 1);
    _workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i) _workers.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& worker : _workers) worker.join();
}

ThreadPool& ThreadPool::Shared() {
#ifdef __EMSCRIPTEN__
    // Each thread of a page is a worker the page starts before the game
    // (its pool is sized for these four and the game's other threads).
    static ThreadPool pool(4);
#else
    static ThreadPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
#endif
    return pool;
}

void ThreadPool::Submit(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void ThreadPool::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && _running == 0; });
}

void ThreadPool::Work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Queued work is finished even when stopping: a dropped job could be
        // a conversion whose result someone waits for.
        if (_jobs.empty()) return;
        auto job = std::move(_jobs.front());
        _jobs.pop_front();
        ++_running;
        lock.unlock();
        try {
            if (job) job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: pool job failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "error: pool job failed: unknown exception\n");
        }
        // The job's captures go before the pool counts it as done.
        job = nullptr;
        lock.lock();
        --_running;
        if (_jobs.empty() && _running == 0) _idle.notify_all();
    }
}

}  // namespace platform

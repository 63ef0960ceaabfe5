#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// A fixed set of worker threads running submitted jobs in submission order
// (several at once). An exception escaping a job is written to stderr; the
// worker goes on. Destruction runs the jobs still queued (including those
// they submit), then joins the workers.
class ThreadPool {
  public:
    // At least one worker.
    explicit ThreadPool(std::size_t workerCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The program's pool: hardware_concurrency workers, clamped to 2..8.
    static ThreadPool& Shared();

    // Any thread.
    void Submit(std::function<void()> job);
    // Blocks until no job is queued or running. Any thread but a worker of
    // this pool (which would wait for itself).
    void WaitIdle();

    std::size_t WorkerCount() const { return _workers.size(); }

  private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    std::size_t _running = 0;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

}  // namespace platform

/*
 * Runs queued functions one at a time on a single worker thread. Post starts the thread when there
 * is none and wakes it, Loop takes tasks from the front of the queue, and WaitIdle and Stop work
 * with it through the same mutex-guarded record.
 */
#include "platform/ads/AdEventThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/app/Log.h"

namespace platform {

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool running = false;  // a task is being raised
    bool stopping = false;
    std::thread thread;
    std::thread::id id;
};

// Never freed: the thread may still be waiting on it while the program's
// statics are torn down at exit.
Worker& W() {
    static Worker* const worker = new Worker;
    return *worker;
}

void Loop() {
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    while (true) {
        w.wake.wait(lock, [&] { return w.stopping || !w.queue.empty(); });
        // Stopping wins over a filled queue: tasks still waiting are left for Stop to drop.
        if (w.stopping) return;
        std::function<void()> task = std::move(w.queue.front());
        w.queue.pop_front();
        // The queue can be empty while its last task still runs; this flag keeps WaitIdle blocked
        // until that task is over.
        w.running = true;
        // The task runs unlocked because it may call Post or IsEventThread, which take this mutex.
        lock.unlock();
        // An exception leaving the thread function would end the program, so it is logged here and
        // the loop goes on.
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("ads: an event handler threw: ") + e.what());
        } catch (...) {
            Log::Error("ads: an event handler threw");
        }
        // Frees what the task captured before the lock is taken again, so a destructor that posts
        // cannot deadlock.
        task = nullptr;
        lock.lock();
        w.running = false;
        // If task A posts B, the queue holds B here and waiters sleep on until B has run too.
        if (w.queue.empty()) w.idle.notify_all();
    }
}

}  // namespace

void AdEventThread::Post(std::function<void()> raise) {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread(Loop);
        w.id = w.thread.get_id();
    }
    w.queue.push_back(std::move(raise));
    w.wake.notify_one();
}

void AdEventThread::WaitIdle() {
    if (IsEventThread()) return;
    Worker& w = W();
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&] { return !w.thread.joinable() || (w.queue.empty() && !w.running); });
}

void AdEventThread::Stop() {
    // A thread cannot join itself.
    if (IsEventThread()) return;
    Worker& w = W();
    std::thread thread;
    // Declared outside the locked blocks so that the dropped tasks are destroyed after the mutex
    // is released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(w.mutex);
        if (!w.thread.joinable()) return;
        w.stopping = true;
        thread = std::move(w.thread);
        w.wake.notify_all();
    }
    // Joined without the lock, which Loop needs in order to wake, see `stopping` and return.
    thread.join();
    {
        std::lock_guard lock(w.mutex);
        dropped.swap(w.queue);
        w.running = false;
        w.stopping = false;
        w.id = {};
        w.idle.notify_all();
    }
}

bool AdEventThread::IsEventThread() {
    Worker& w = W();
    std::lock_guard lock(w.mutex);
    return w.thread.joinable() && std::this_thread::get_id() == w.id;
}

}  // namespace platform

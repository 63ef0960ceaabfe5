#include "platform/rx/MainThread.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/ThreadCheck.h"
#include "platform/rx/EventStream.h"
#include "platform/scene/Time.h"

namespace platform {

namespace {

struct Timer {
    std::function<void()> fn;
    double period = 0.0;
    bool repeat = false;
    bool unscaled = false;
    // Main thread only, once registered.
    double due = 0.0;
    long firstDrain = 0;
    std::uint64_t order = 0;
    // Set by Dispose from any thread; the timer is dropped at the next Drain.
    std::atomic<bool> cancelled{false};
};

struct State {
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    // The rest is main thread only.
    std::vector<std::shared_ptr<Timer>> timers;
    std::uint64_t nextOrder = 0;
    long drainCount = 0;
    EventStream<long> frame;
};

// Never destroyed: pool jobs may still post while static objects are torn
// down at exit.
State& GetState() {
    static State* state = new State();
    return *state;
}

template <class F>
void RunGuarded(const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s failed on the main thread: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "error: %s failed on the main thread: unknown exception\n", what);
    }
}

double ClockNow(bool unscaled) {
    return unscaled ? Time::unscaledTime : Time::time;
}

// Main thread.
void Register(const std::shared_ptr<Timer>& timer, double seconds) {
    State& s = GetState();
    if (timer->cancelled.load()) return;
    timer->due = ClockNow(timer->unscaled) + seconds;
    timer->firstDrain = s.drainCount + 1;
    timer->order = s.nextOrder++;
    s.timers.push_back(timer);
}

void Reschedule(Timer& timer, double now, long drainCount) {
    timer.firstDrain = drainCount + 1;
    if (timer.period <= 0.0) {
        timer.due = now;
        return;
    }
    // The next tick on the timer's own grid that is still ahead: ticks a long
    // frame skipped over are dropped rather than fired in a burst.
    double next = timer.due + timer.period;
    if (next <= now) next += std::floor((now - next) / timer.period + 1.0) * timer.period;
    timer.due = next;
}

void RunTimers() {
    State& s = GetState();
    std::vector<std::shared_ptr<Timer>> due;
    for (const auto& timer : s.timers) {
        if (!timer->cancelled.load() && timer->firstDrain <= s.drainCount &&
            ClockNow(timer->unscaled) >= timer->due) {
            due.push_back(timer);
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        double lateA = ClockNow(a->unscaled) - a->due;
        double lateB = ClockNow(b->unscaled) - b->due;
        if (lateA != lateB) return lateA > lateB;
        return a->order < b->order;
    });
    for (const auto& timer : due) {
        if (timer->cancelled.load()) continue;
        // A one-shot timer is spent before it runs, so disposing it from its
        // own callback is a no-op.
        if (!timer->repeat) timer->cancelled.store(true);
        RunGuarded("timer", timer->fn);
        if (timer->repeat && !timer->cancelled.load()) {
            Reschedule(*timer, ClockNow(timer->unscaled), s.drainCount);
        }
    }
    // Spent timers are released only after the list is settled: releasing a
    // callback can run destructors that make new timers.
    std::vector<std::shared_ptr<Timer>> kept;
    std::vector<std::shared_ptr<Timer>> spent;
    for (auto& timer : s.timers) {
        (timer->cancelled.load() ? spent : kept).push_back(std::move(timer));
    }
    s.timers = std::move(kept);
    due.clear();
    spent.clear();
}

}  // namespace

void MainThread::Post(std::function<void()> fn) {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    if (!fn) return;
    State& s = GetState();
    std::lock_guard lock(s.postMutex);
    s.posted.push_back(std::move(fn));
}

void MainThread::Drain() {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    State& s = GetState();
    threadcheck::MakeMainThread();
    ++s.drainCount;
    std::vector<std::function<void()>> items;
    {
        std::lock_guard lock(s.postMutex);
        items.swap(s.posted);
    }
    for (auto& item : items) RunGuarded("posted function", item);
    items.clear();
    RunTimers();
    RunGuarded("frame subscriber", [&s] { s.frame.Publish(Time::frameCount); });
}

Subscription MainThread::After(double seconds, std::function<void()> fn, bool unscaled) {
    return AddTimer(seconds, std::move(fn), unscaled, false);
}

Subscription MainThread::Every(double seconds, std::function<void()> fn, bool unscaled) {
    return AddTimer(seconds, std::move(fn), unscaled, true);
}

Subscription MainThread::AddTimer(double seconds, std::function<void()> fn, bool unscaled,
                                  bool repeat) {
    FRETLINE_ASSERT_NOT_AUDIO_THREAD();
    auto timer = std::make_shared<Timer>();
    timer->fn = std::move(fn);
    timer->period = seconds;
    timer->repeat = repeat;
    timer->unscaled = unscaled;
    if (IsMainThread()) {
        Register(timer, seconds);
    } else {
        // The clock may only be read on the main thread.
        Post([timer, seconds] { Register(timer, seconds); });
    }
    // Weak: the timer's callback may own this very handle (through the
    // subscriber it feeds), and the registry owns the callback.
    return Subscription([weak = std::weak_ptr<Timer>(timer)] {
        if (auto t = weak.lock()) t->cancelled.store(true);
    });
}

EventStream<long>& MainThread::OnFrame() {
    return GetState().frame;
}

void MainThread::ResetRunState() {
    State& s = GetState();
    threadcheck::MakeMainThread();
    std::vector<std::function<void()>> items;
    {
        std::lock_guard lock(s.postMutex);
        items.swap(s.posted);
    }
    auto timers = std::move(s.timers);
    s.timers.clear();
    for (auto& timer : timers) timer->cancelled.store(true);
    s.drainCount = 0;
    s.nextOrder = 0;
    s.frame.Clear();
}

bool MainThread::IsMainThread() {
    return threadcheck::IsRecordedMainThread();
}

std::size_t MainThread::PostedCount() {
    State& s = GetState();
    std::lock_guard lock(s.postMutex);
    return s.posted.size();
}

std::size_t MainThread::TimerCount() {
    State& s = GetState();
    return static_cast<std::size_t>(std::count_if(
        s.timers.begin(), s.timers.end(), [](const auto& t) { return !t->cancelled.load(); }));
}

}  // namespace platform

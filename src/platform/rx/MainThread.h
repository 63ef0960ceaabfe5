#pragma once

#include <cstddef>
#include <functional>

#include "platform/rx/Subscription.h"

namespace platform {

template <class T>
class EventStream;

// The main thread's queue and timers. The main loop calls Drain() once a
// frame (after advancing Time); each Drain runs, in this order:
//   1. the functions posted before it began, in posting order (those posted
//      while it runs wait for the next Drain);
//   2. the timers that are due, the longest overdue first (ties in creation
//      order); a timer never fires in the Drain during which it was made;
//   3. the per-frame event OnFrame(), with Time::frameCount.
// An exception escaping a posted function, a timer or a frame subscriber is
// written to stderr and the Drain goes on with the next item.
//
// Timers run on the frame clock: Time::time (scaled: they stop while
// Time::timeScale is 0) or, when `unscaled`, Time::unscaledTime. A timer made
// on another thread is registered at the next Drain and counts from there.
class MainThread {
  public:
    MainThread() = delete;

    // Runs `fn` on the main thread at the next Drain. Any thread (not the
    // audio thread).
    static void Post(std::function<void()> fn);

    // Runs the frame's work as above. Main thread; makes the caller the main
    // thread.
    static void Drain();

    // Calls `fn` once, `seconds` after now on the frame clock. Any thread;
    // disposing cancels a timer that has not fired.
    static Subscription After(double seconds, std::function<void()> fn, bool unscaled = false);
    // Calls `fn` every `seconds`, first `seconds` after now. A timer fires at
    // most once per Drain: when a frame spans several periods it fires once
    // and keeps its phase. `seconds` <= 0 fires at every Drain. Any thread.
    static Subscription Every(double seconds, std::function<void()> fn, bool unscaled = false);

    // Published at the end of every Drain with Time::frameCount. Subscribe on
    // any thread; it is published on the main thread.
    static EventStream<long>& OnFrame();

    // Forgets posted functions, timers and frame subscribers without running
    // them, and makes the caller the main thread. For tests and fresh
    // headless runs; never from inside Drain.
    static void ResetRunState();

    // True on the thread that last called Drain or ResetRunState (before either, the
    // thread that started the program).
    static bool IsMainThread();

    // Functions waiting for the next Drain. Any thread.
    static std::size_t PostedCount();
    // Registered timers that have neither fired (one-shot) nor been
    // cancelled. Main thread.
    static std::size_t TimerCount();

  private:
    static Subscription AddTimer(double seconds, std::function<void()> fn, bool unscaled,
                                 bool repeat);
};

}  // namespace platform

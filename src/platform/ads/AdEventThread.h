// The SDK's event thread: one thread of the SDK's own on which every ad
// event is raised, in the order the events were handed to it. Started by the
// first Post; stopped (and its undelivered events dropped) by Stop.
#pragma once

#include <functional>

namespace platform {

class AdEventThread {
  public:
    AdEventThread() = delete;

    // Queues `raise` to run on the event thread. any thread
    static void Post(std::function<void()> raise);
    // Blocks until every event queued so far has been raised (and whatever
    // those raised queued in turn). Not from the event thread, where it
    // returns at once. any thread
    static void WaitIdle();
    // Ends the thread and drops what has not run. Not from the event thread.
    static void Stop();
    // True on the event thread. any thread
    static bool IsEventThread();
};

}  // namespace platform

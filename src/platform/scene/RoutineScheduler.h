#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/scene/Routine.h"

namespace platform {

class Component;

// One started routine, shared between the scheduler's list, its owner's list
// and any RoutineHandle (weakly). Main thread only.
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    // Inside resume() right now: a stop only marks it, and the resumer
    // destroys the coroutine when it next suspends.
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    // Frame serial and clock target stamped at the current suspension.
    long serial = 0;
    double until = 0.0;
};

// Keeps every running routine and resumes it at the point it awaits. The
// frame passes are called by SceneManager; components use Start and Stop.
// Main thread only.
class RoutineScheduler {
  public:
    // Registers `routine` with `owner` (in `ownerList` too, before it runs, so
    // that a stop from inside its first run finds it) and runs it up to its
    // first suspension. The returned state may already be finished.
    static std::shared_ptr<RoutineState> Start(
        Component& owner, Routine routine, std::vector<std::shared_ptr<RoutineState>>& ownerList);
    // Ends the routine: at once, or, while it runs, at its next suspension.
    // Its code after that point never runs. Stopping twice is harmless.
    static void Stop(RoutineState& state);

    // A new frame begins (before its OnFirstActive pass).
    static void BeginFrame();
    // Resumes the NextFrame and Seconds waits that are due, in start order.
    static void ResumeFrameWaits();
    // Resumes the EndOfFrame waits made before this call, in start order.
    static void ResumeEndOfFrameWaits();

    // Routines not finished.
    static std::size_t Count();
    // Destroys every routine without resuming it (SceneManager::ResetRunState).
    static void Clear();

  private:
    static void Resume(const std::shared_ptr<RoutineState>& state);
    static void Finish(RoutineState& state);
};

}  // namespace platform

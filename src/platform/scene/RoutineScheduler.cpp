#include "platform/scene/RoutineScheduler.h"

#include <algorithm>
#include <utility>

#include "platform/scene/Lifecycle.h"
#include "platform/scene/RoutineHandle.h"
#include "platform/scene/Time.h"

namespace platform {

namespace {

// A wait of 0.3 s at three frames of 0.1 f s must end on the third frame,
// although the float deltas sum to a hair less than 0.3 in double.
constexpr double CLOCK_TOLERANCE = 1e-6;

struct SchedulerState {
    std::vector<std::shared_ptr<RoutineState>> routines;
    long serial = 0;
};

// Never destroyed: components freed during static destruction still stop
// their routines here.
SchedulerState& S() {
    static SchedulerState* state = new SchedulerState();
    return *state;
}

bool Due(const RoutineState& state, double clock) {
    // Written as "not before" so that a NaN wait ends at the next frame.
    return !(clock + CLOCK_TOLERANCE < state.until);
}

}  // namespace

bool RoutineHandle::IsRunning() const {
    auto state = _state.lock();
    return state && !state->finished && !state->stopRequested;
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(
    Component& owner, Routine routine, std::vector<std::shared_ptr<RoutineState>>& ownerList) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = &owner;
    if (!state->handle) {
        state->finished = true;
        return state;
    }
    S().routines.push_back(state);
    ownerList.push_back(state);
    Resume(state);
    return state;
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.finished) return;
    if (state.running) {
        state.stopRequested = true;
        return;
    }
    Finish(state);
}

void RoutineScheduler::BeginFrame() {
    ++S().serial;
}

void RoutineScheduler::ResumeFrameWaits() {
    const long serial = S().serial;
    const auto snapshot = S().routines;
    for (const auto& state : snapshot) {
        if (state->finished || state->running || state->serial >= serial) continue;
        const RoutineWait::Kind kind = state->handle.promise().wait.kind;
        bool due = false;
        switch (kind) {
            case RoutineWait::Kind::NextFrame:
                due = true;
                break;
            case RoutineWait::Kind::Seconds:
                due = Due(*state, Time::time);
                break;
            case RoutineWait::Kind::SecondsRealtime:
                due = Due(*state, Time::unscaledTime);
                break;
            case RoutineWait::Kind::EndOfFrame:
                break;
        }
        if (due) Resume(state);
    }
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
    std::vector<std::shared_ptr<RoutineState>> waiting;
    for (const auto& state : S().routines) {
        if (!state->finished && !state->running &&
            state->handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame) {
            waiting.push_back(state);
        }
    }
    // Each is resumed once: one that awaits EndOfFrame again waits for the
    // next frame's pass.
    for (const auto& state : waiting) {
        if (!state->finished) Resume(state);
    }
}

std::size_t RoutineScheduler::Count() {
    return S().routines.size();
}

void RoutineScheduler::Clear() {
    auto all = std::move(S().routines);
    S().routines.clear();
    for (auto& state : all) {
        if (state->handle) state->handle.destroy();
        state->handle = nullptr;
        state->finished = true;
    }
    S().serial = 0;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    state->running = true;
    {
        Lifecycle::HookScope scope;
        state->handle.resume();
    }
    state->running = false;
    auto& promise = state->handle.promise();
    if (state->handle.done() || state->stopRequested) {
        std::exception_ptr error = std::exchange(promise.error, nullptr);
        Finish(*state);
        if (error) std::rethrow_exception(error);
        return;
    }
    state->serial = S().serial;
    switch (promise.wait.kind) {
        case RoutineWait::Kind::Seconds:
            state->until = Time::time + promise.wait.seconds;
            break;
        case RoutineWait::Kind::SecondsRealtime:
            state->until = Time::unscaledTime + promise.wait.seconds;
            break;
        case RoutineWait::Kind::NextFrame:
        case RoutineWait::Kind::EndOfFrame:
            break;
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    state.finished = true;
    if (state.handle) {
        // Taken out first: destroying the frame runs the destructors of its
        // locals, which may start or stop other routines.
        auto handle = std::exchange(state.handle, nullptr);
        auto& list = S().routines;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& s) { return s.get() == &state; }),
                   list.end());
        handle.destroy();
    }
}

}  // namespace platform

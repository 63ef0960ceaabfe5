#pragma once

#include <memory>

namespace platform {

struct RoutineState;

// Refers to a started routine without owning it; Component::StopRoutine
// takes it. Empty when StartRoutine refused the routine. Main thread only.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : _state(std::move(state)) {}

    // The routine has not ended, been stopped or been dropped.
    bool IsRunning() const;

  private:
    friend class Component;
    std::weak_ptr<RoutineState> _state;
};

}  // namespace platform

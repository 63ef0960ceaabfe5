/*
 * Turns a component's flags and its object's state into hook calls. SetEnabled only changes its
 * flag and leaves the rest to Refresh, which compares the wanted activity with `_active` and runs
 * the hook for the difference. Routines are kept in `_routines`, and Refresh stops them when the
 * object is inactive in hierarchy.
 */
#include "platform/scene/Component.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/scene/GameObject.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"

namespace platform {

Component::Component(const Component& other)
    : _cloner(other._cloner), _kind(other._kind), _enabled(other._enabled) {}

Component::~Component() {
    StopAllRoutines();
    Lifecycle::ForgetComponent(*this);
}

Transform& Component::transform() const {
    return _gameObject->transform();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    Refresh();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!_gameObject || !_created || _destroyed || !_gameObject->activeInHierarchy()) return {};
    // Finished states are dropped before each start, so repeated short routines don't pile up.
    std::erase_if(_routines, [](const auto& state) { return state->finished; });
    return RoutineHandle(RoutineScheduler::Start(*this, std::move(routine), _routines));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    auto state = handle._state.lock();
    if (state && state->owner == this) RoutineScheduler::Stop(*state);
}

void Component::StopAllRoutines() {
    if (_routines.empty()) return;
    // Moved out so that a stop which reaches this component's routines again doesn't disturb the
    // loop.
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto& state : routines) RoutineScheduler::Stop(*state);
}

std::unique_ptr<Component> Component::Clone() const {
    if (!_cloner) {
        throw std::logic_error(std::string("component ") + typeid(*this).name() +
                               " cannot be copy-constructed and does not override Clone");
    }
    return _cloner(*this);
}

void Component::Refresh() {
    // A destroyed component still passes while active, so that it gets its OnDeactivate.
    if (!_gameObject || (_destroyed && !_active)) return;
    GameObject& object = *_gameObject;
    if (!object.activeInHierarchy()) StopAllRoutines();

    if (!_created) {
        if (!object.activeInHierarchy() || !object.scene().IsLive()) return;
        // Set before the hook, so a Refresh from inside OnCreate doesn't run it twice.
        _created = true;
        Lifecycle::HookScope scope;
        OnCreate();
    }

    // Read again after every hook: a hook may have changed it, and then its
    // own Refresh has already brought this component in line.
    const bool wanted = !_destroyed && _enabled && object.activeInHierarchy();
    if (wanted && !_active) {
        // Also set before its hook: if OnActivate calls SetEnabled(false), the nested Refresh
        // finds `wanted` false and `_active` true, and runs OnDeactivate at once.
        _active = true;
        // Queued before the hook, so the queue keeps activation order.
        if (!_firstActiveDone) Lifecycle::QueueFirstActive(*this);
        Lifecycle::HookScope scope;
        OnActivate();
    } else if (!wanted && _active) {
        _active = false;
        Lifecycle::HookScope scope;
        OnDeactivate();
    }
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Routine.h"
#include "platform/scene/RoutineHandle.h"

namespace platform {

class CloneMap;
class GameObject;
class Transform;
struct RoutineState;

// The component classes that the frame's walks look for on every object:
// GameObject finds a component of such a class (or of one derived from it)
// by this mark instead of a dynamic_cast, which compares type names
// whenever the types differ. A class that has a kind names it in `KIND` and
// itself in `KindRoot`; a component is of one kind at most.
enum class ComponentKind : std::uint8_t { Other, Graphic, CanvasGroup, RectMask, Flare };

// A piece of behaviour on a GameObject, made with GameObject::AddComponent
// and owned by its object. Main thread only.
//
// A component is *active* while its object is active in hierarchy, its
// `enabled` flag is set, it has been created and it is not being destroyed.
// Hooks, in the order they can come:
//
//   OnCreate        once, the first time its object is active in hierarchy in
//                   a live scene: at scene load, at AddComponent / Clone /
//                   CreateObject on an active object, or on the activation
//                   that first reaches it. Runs whether or not `enabled` is set.
//   OnActivate      each change of "active" to true; OnDeactivate each change
//                   to false (the object's or an ancestor's SetActive,
//                   SetEnabled, SetParent, destruction). Setting the state it
//                   already has calls nothing.
//   OnFirstActive   once, at the start of the first SceneManager::Update after
//                   it first became active, before any OnFrame of that update.
//                   A component that is inactive again by then waits for its
//                   next activation.
//   OnFrame         each SceneManager::Update while active, from the update
//                   that ran its OnFirstActive on.
//   OnApplicationFocus / OnApplicationPause
//                   SceneManager::BroadcastFocus / BroadcastPause, while active.
//   OnDestroy       once, when its object is destroyed, if OnCreate ran; after
//                   OnDeactivate.
//
// A hook may change any activation, add components, clone or request a
// destroy; a state change made inside a hook takes effect (with its own
// hooks) at once, and the pass that called the hook carries on with the
// state as it then is.
//
// Singletons: a component that exists once sets a static `instance` in
// OnCreate and clears it in OnDestroy (when it is still itself):
//
//     void OnCreate() override { instance = this; }
//     void OnDestroy() override { if (instance == this) instance = nullptr; }
class Component {
  public:
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Active as defined above.
    bool isActiveAndEnabled() const { return _active; }
    ComponentKind kind() const { return _kind; }

    // Runs `routine` now up to its first `co_await`, then resumes it as it
    // awaits (see Routine.h). The component's routines stop when its object
    // stops being active in hierarchy (SetActive(false) on it or an ancestor,
    // destruction) — not when only `enabled` is cleared. Refused (the
    // routine is dropped unrun, the handle is empty) unless the component
    // has been created and its object is active in hierarchy.
    RoutineHandle StartRoutine(Routine routine);
    // Stops one routine of this component; others' handles are ignored.
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

  protected:
    Component() = default;
    explicit Component(ComponentKind kind) : _kind(kind) {}
    // Copies the configuration (the `enabled` flag and how to clone),
    // never the engine state: a copy is not created, active nor attached.
    Component(const Component& other);

    virtual void OnCreate() {}
    virtual void OnFirstActive() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnFrame() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDestroy() {}

    // Makes the copy that GameObject::Clone puts on the copied object. The
    // default copy-constructs the component's own type as it was added;
    // override it for a component that cannot be copy-constructed (the
    // default then throws std::logic_error).
    virtual std::unique_ptr<Component> Clone() const;
    // Called on each copy once the whole subtree is copied and attached, and
    // before any hook of the copies: point references at objects or
    // components of the template's subtree to their copies with `map`.
    virtual void OnCloned(const CloneMap& /*map*/) {}

  private:
    friend class GameObject;
    friend class Lifecycle;
    friend class SceneManager;

    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    // Brings the hooks in line with the current state (see above);
    // idempotent, so any pass may call it on any component.
    void Refresh();

    GameObject* _gameObject = nullptr;
    Cloner _cloner = nullptr;
    ComponentKind _kind = ComponentKind::Other;
    bool _enabled = true;
    bool _created = false;
    bool _active = false;
    bool _firstActiveDone = false;
    bool _firstActiveQueued = false;
    bool _destroyed = false;
    std::vector<std::shared_ptr<RoutineState>> _routines;
};

}  // namespace platform

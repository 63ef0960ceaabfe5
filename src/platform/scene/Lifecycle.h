#pragma once

#include <memory>
#include <vector>

namespace platform {

class Component;
class GameObject;

// The engine-wide bookkeeping behind the component hooks: the queue of
// components waiting for OnFirstActive, the deferred destroys and the depth
// of hook calls. Used by GameObject, Component and SceneManager; game code
// has no business here. Main thread only.
class Lifecycle {
  public:
    // Counts a hook (or routine resume, or scene build) on the stack; scene
    // replacement is deferred while one is.
    struct HookScope {
        HookScope();
        ~HookScope();
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
    };
    static bool InHook();

    // The components of `root`'s subtree in hierarchy order: an object's own
    // components in order, then its children's subtrees in order.
    static void CollectComponents(const GameObject& root, std::vector<Component*>& out);
    // Component::Refresh over a snapshot of the subtree, in hierarchy order.
    static void RefreshTree(GameObject& root);

    static void QueueFirstActive(Component& component);
    // OnFirstActive for every queued component still active and not yet
    // started, in queue order, including those queued meanwhile.
    static void RunFirstActive();
    // A component is going away: drop it from the queue.
    static void ForgetComponent(Component& component);

    // Queues `object` to be destroyed by the next RunDestroys.
    static void RequestDestroy(GameObject& object);
    // Destroys every queued object, and those queued by the hooks meanwhile:
    // all of them are deactivated (hierarchy order within each), then
    // OnDestroy runs children first (an object's children, then its own
    // components in order), and only then is any of them freed.
    static void RunDestroys();
    // An object is going away: drop it from the destroy queue.
    static void ForgetObject(GameObject& object);

    // Keeps a component taken off its object (a replaced transform) alive
    // until the next RunDestroys, so that pass snapshots never dangle.
    static void Retire(std::unique_ptr<Component> component);

    // Empties the queues without running hooks (SceneManager::ResetRunState).
    static void Clear();
};

}  // namespace platform

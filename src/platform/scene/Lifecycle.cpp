#include "platform/scene/Lifecycle.h"

#include <algorithm>

#include "platform/app/ThreadCheck.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

struct LifecycleState {
    int hookDepth = 0;
    std::vector<Component*> firstActive;
    std::vector<GameObject*> pendingDestroy;
    std::vector<std::unique_ptr<Component>> retired;
};

// Never destroyed: objects freed during static destruction still forget
// themselves here.
LifecycleState& S() {
    static LifecycleState* state = new LifecycleState();
    return *state;
}

// Children's subtrees first, then the object's own components in order.
void CollectDestroyOrder(const GameObject& object, std::vector<Component*>& out) {
    for (int i = 0; i < object.ChildCount(); ++i) CollectDestroyOrder(*object.Child(i), out);
    for (Component* component : object.GetComponents<Component>()) out.push_back(component);
}

}  // namespace

// Every component hook, routine resume and scene build passes here.
Lifecycle::HookScope::HookScope() {
    FRETLINE_ASSERT_MAIN_THREAD();
    ++S().hookDepth;
}
Lifecycle::HookScope::~HookScope() {
    --S().hookDepth;
}
bool Lifecycle::InHook() {
    return S().hookDepth > 0;
}

void Lifecycle::CollectComponents(const GameObject& root, std::vector<Component*>& out) {
    for (const auto& component : root._components) out.push_back(component.get());
    for (const auto& child : root._children) CollectComponents(*child, out);
}

void Lifecycle::RefreshTree(GameObject& root) {
    // A snapshot: hooks may reshape the tree meanwhile. Nothing is freed
    // before the end of the frame, and Refresh only acts on the state a
    // component is in when reached, so stale entries are harmless.
    std::vector<Component*> components;
    CollectComponents(root, components);
    for (Component* component : components) component->Refresh();
}

void Lifecycle::QueueFirstActive(Component& component) {
    if (component._firstActiveQueued) return;
    component._firstActiveQueued = true;
    S().firstActive.push_back(&component);
}

void Lifecycle::RunFirstActive() {
    auto& queue = S().firstActive;
    // By index: hooks append to the queue while it runs.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Component* component = std::exchange(queue[i], nullptr);
        if (!component) continue;
        component->_firstActiveQueued = false;
        if (component->_active && !component->_firstActiveDone) {
            component->_firstActiveDone = true;
            HookScope scope;
            component->OnFirstActive();
        }
    }
    queue.clear();
}

void Lifecycle::ForgetComponent(Component& component) {
    if (!component._firstActiveQueued) return;
    auto& queue = S().firstActive;
    std::replace(queue.begin(), queue.end(), &component, static_cast<Component*>(nullptr));
    component._firstActiveQueued = false;
}

void Lifecycle::RequestDestroy(GameObject& object) {
    if (object._destroyRequested || object.IsBeingDestroyed()) return;
    object._destroyRequested = true;
    S().pendingDestroy.push_back(&object);
}

void Lifecycle::RunDestroys() {
    auto& state = S();
    std::vector<GameObject*> doomed;
    bool progress = true;
    while (progress) {
        progress = false;
        // Deactivate everything queued, including what the OnDeactivate
        // hooks queue meanwhile.
        while (!state.pendingDestroy.empty()) {
            auto batch = std::move(state.pendingDestroy);
            state.pendingDestroy.clear();
            for (GameObject* object : batch) {
                if (!object || object->IsBeingDestroyed()) continue;
                object->_dying = true;
                doomed.push_back(object);
                progress = true;
                RefreshTree(*object);
            }
        }
        // OnDestroy for every created component of the doomed subtrees; a
        // sweep that found some goes round again for what their hooks did.
        for (std::size_t i = 0; i < doomed.size(); ++i) {
            std::vector<Component*> order;
            CollectDestroyOrder(*doomed[i], order);
            for (Component* component : order) {
                // Already deactivated: whatever joins a dying subtree (SetParent)
                // is refreshed on arrival.
                if (!component->_created || component->_destroyed) continue;
                component->_destroyed = true;
                component->StopAllRoutines();
                progress = true;
                HookScope scope;
                component->OnDestroy();
            }
        }
    }

    // Only now is anything freed: first find the outermost doomed objects
    // (the rest go with them), then free those.
    std::vector<GameObject*> outermost;
    for (GameObject* object : doomed) {
        const GameObject* parent = object->parent();
        if (!parent || !parent->IsBeingDestroyed()) outermost.push_back(object);
    }
    for (GameObject* object : outermost) object->Detach().reset();
    state.retired.clear();
}

void Lifecycle::ForgetObject(GameObject& object) {
    if (!object._destroyRequested) return;
    auto& pending = S().pendingDestroy;
    std::replace(pending.begin(), pending.end(), &object, static_cast<GameObject*>(nullptr));
}

void Lifecycle::Retire(std::unique_ptr<Component> component) {
    S().retired.push_back(std::move(component));
}

void Lifecycle::Clear() {
    auto& state = S();
    state.hookDepth = 0;
    state.firstActive.clear();
    state.pendingDestroy.clear();
    state.retired.clear();
}

}  // namespace platform

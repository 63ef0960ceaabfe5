#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace platform {

class CloneMap;
class Scene;

// A named node of a scene: a parent, ordered children it owns, and ordered
// components it owns, of which the first is always its Transform. Made by
// Scene::CreateObject or Clone; freed only by Destroy or when its scene goes.
// Main thread only.
//
// Pointers to objects and components stay valid until the object is
// destroyed: destruction is deferred to SceneManager::EndOfFrame, so nothing
// is freed inside a frame's passes.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // Empty means untagged.
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    Scene& scene() const { return *_scene; }
    Transform& transform() const { return static_cast<Transform&>(*_components.front()); }

    // ---- hierarchy ----
    GameObject* parent() const { return _parent; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    // nullptr when out of range.
    GameObject* Child(int index) const;
    // The first direct child with that name, or nullptr.
    GameObject* Child(std::string_view name) const;
    // Moves this object to the end of `newParent`'s children (nullptr: the
    // end of its scene's roots; another scene's object: into that scene).
    // With `worldPositionStays` the world position, rotation and scale are
    // kept, otherwise the local values. Activation follows the new place.
    // Refused (false) when `newParent` is this object or one of its
    // descendants, or while this object is being destroyed.
    bool SetParent(GameObject* newParent, bool worldPositionStays = true);
    // This object or one of its ancestors is `ancestor`.
    bool IsChildOf(const GameObject& ancestor) const;
    // Names from the scene root down to this object, joined by "/".
    std::string Path() const;
    // The object at `path` ("/"-separated names) below this one; "" is this
    // object. Inactive objects count. Where names repeat, the first match in
    // hierarchy order that has the whole path wins.
    GameObject* Find(std::string_view path) const;

    // ---- activation ----
    void SetActive(bool active);
    bool activeSelf() const { return _activeSelf; }
    // activeInHierarchy for an object whose parent is known to be active in
    // hierarchy (a walk down the tree), without going up again.
    bool ActiveBelowActiveParent() const { return _activeSelf && !_dying; }
    // Active itself, under active ancestors, and not being destroyed.
    bool activeInHierarchy() const;

    // ---- components ----
    // Adds a T made from `args` at the end and, in a live scene on an active
    // object, runs its OnCreate and OnActivate at once. A T derived from
    // Transform takes the place of the plain Transform (keeping its local
    // values); if the transform already is a T, it is returned instead.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // The first component that is a T, or nullptr.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Calls `visit(T&)` for each component that is a T, in order, without
    // making a list (for walks run every frame). One added by `visit` is
    // visited too.
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit) const;
    // The first T on this object or below, in hierarchy order; only on
    // objects active in hierarchy unless `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    int ComponentCount() const { return static_cast<int>(_components.size()); }

    // ---- copies and destruction ----
    // Deep copy of this subtree (names, tags, activeSelf, components through
    // Component::Clone) put at the end of `parent`'s children, or of this
    // object's scene's roots. References held by the copies are remapped
    // through Component::OnCloned; then, in a live scene, the copies that are
    // active in hierarchy get OnCreate and OnActivate in hierarchy order.
    // Throws std::logic_error, before anything is attached, when a
    // component cannot be cloned.
    GameObject* Clone(GameObject* parent = nullptr) const;
    // Queues `object` (nullptr: nothing) and its subtree for destruction at
    // the end of the frame; see Lifecycle::RunDestroys for the order.
    static void Destroy(GameObject* object);
    // Destroy was requested for this object or an ancestor and has not run.
    bool IsDestroyRequested() const;
    // Marked by SceneManager::DontDestroyOnLoad (on a root object).
    bool dontDestroyOnLoad() const { return _dontDestroyOnLoad; }

  private:
    friend class Scene;
    friend class SceneManager;
    friend class Lifecycle;
    friend class Component;

    GameObject(std::string name, Scene& scene, bool withTransform);

    template <class T>
    static std::unique_ptr<Component> CloneAs(const Component& component) {
        return std::make_unique<T>(static_cast<const T&>(component));
    }
    template <class T>
    static Component::Cloner ClonerFor() {
        if constexpr (std::is_copy_constructible_v<T>) {
            return &CloneAs<T>;
        } else {
            return nullptr;
        }
    }
    template <class T, class... Args>
    T* ReplaceTransform(Args&&... args);
    static std::unique_ptr<GameObject> CopySubtree(const GameObject& original, Scene& scene,
                                                   CloneMap& map);

    // Takes ownership of `component`, places it, and refreshes it.
    void AttachComponent(std::unique_ptr<Component> component, Component::Cloner cloner,
                         bool asTransform);
    // Takes this object out of its parent's children or its scene's roots.
    std::unique_ptr<GameObject> Detach();
    // Appends an owned object as the last child (nullptr parent: root of `scene`).
    static GameObject* Attach(std::unique_ptr<GameObject> object, GameObject* parent, Scene& scene);
    void SetSceneRecursive(Scene& scene);
    bool IsBeingDestroyed() const;
    GameObject& Root();

    std::string _name;
    std::string _tag;
    Scene* _scene;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    // Being destroyed: inactive in hierarchy for good, can't be moved.
    bool _dying = false;
    bool _destroyRequested = false;
    bool _dontDestroyOnLoad = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "a component derives from Component");
    if constexpr (std::is_base_of_v<Transform, T>) {
        return ReplaceTransform<T>(std::forward<Args>(args)...);
    } else {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* component = owned.get();
        AttachComponent(std::move(owned), ClonerFor<T>(), false);
        return component;
    }
}

template <class T, class... Args>
T* GameObject::ReplaceTransform(Args&&... args) {
    if (T* existing = dynamic_cast<T*>(&transform())) return existing;
    if (const Transform& current = transform(); typeid(current) != typeid(Transform)) {
        throw std::logic_error("GameObject '" + _name +
                               "' already has a transform of another kind");
    }
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* component = owned.get();
    static_cast<Transform*>(component)->CopyLocalFrom(transform());
    AttachComponent(std::move(owned), ClonerFor<T>(), true);
    return component;
}

// `component` as a T, or nullptr.
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (requires { typename T::KindRoot; }) {
        if constexpr (std::is_same_v<typename T::KindRoot, std::remove_cv_t<T>>) {
            return component->kind() == T::KIND ? static_cast<T*>(component) : nullptr;
        }
    }
    return dynamic_cast<T*>(component);
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : _components) {
        if (T* match = ComponentAs<T>(component.get())) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : _components) {
        if (T* match = ComponentAs<T>(component.get())) found.push_back(match);
    }
    return found;
}

template <class T, class Visit>
void GameObject::ForEachComponent(Visit&& visit) const {
    // By index: a component added on the way lands at the end.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        if (T* match = ComponentAs<T>(_components[i].get())) visit(*match);
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* match = GetComponent<T>()) return match;
    for (const auto& child : _children) {
        if (T* match = child->GetComponentInChildren<T>(includeInactive)) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !activeInHierarchy()) return found;
    for (T* match : GetComponents<T>()) found.push_back(match);
    for (const auto& child : _children) {
        for (T* match : child->GetComponentsInChildren<T>(includeInactive)) found.push_back(match);
    }
    return found;
}

}  // namespace platform

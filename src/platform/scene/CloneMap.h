#pragma once

#include <concepts>
#include <unordered_map>

#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// The originals of one GameObject::Clone and their copies, handed to
// Component::OnCloned. Main thread only.
//
// Map returns the copy of an object or component of the cloned subtree, and
// anything else (outside the subtree, or nullptr) unchanged, so a copy keeps
// its references to the rest of the scene and follows those inside.
class CloneMap {
  public:
    GameObject* Map(GameObject* original) const {
        const auto it = _objects.find(original);
        return it == _objects.end() ? original : it->second;
    }

    // nullptr when the copy is not a T (a Clone override changed the type).
    template <class T>
    requires std::derived_from<T, Component> T* Map(T* original) const {
        const auto it = _components.find(original);
        return it == _components.end() ? original : dynamic_cast<T*>(it->second);
    }

  private:
    friend class GameObject;
    std::unordered_map<const GameObject*, GameObject*> _objects;
    std::unordered_map<const Component*, Component*> _components;
};

}  // namespace platform

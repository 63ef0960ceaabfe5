#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace platform {

// One loaded scene: it owns its root objects (and through them everything
// below). SceneManager keeps the current one. Components are created (and so
// get any hook) only in a live scene, which a scene becomes once SceneManager
// has built it. Main thread only.
//
// The find functions walk the hierarchy in order (an object, then its
// children's subtrees; roots in order). "Active" there means active in
// hierarchy, whatever the components' `enabled` flags.
class Scene {
  public:
    explicit Scene(int buildIndex = -1);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Frees every object without running hooks.
    ~Scene();

    // -1 for a scene not made by a registered builder.
    int BuildIndex() const { return _buildIndex; }
    bool IsLive() const { return _live; }

    // A new active object with a Transform, at the end of `parent`'s
    // children (in `parent`'s scene), or of this scene's roots. In a live
    // scene, its transform is created at once.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    std::vector<GameObject*> Roots() const;
    int RootCount() const { return static_cast<int>(_roots.size()); }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The first active object with this tag; an empty tag finds nothing.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    // The object at a "/"-separated path of names from the roots (a leading
    // "/" is allowed); inactive objects count. See GameObject::Find.
    GameObject* FindByPath(std::string_view path) const;

  private:
    friend class GameObject;
    friend class SceneManager;

    int _buildIndex;
    bool _live = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& root : _roots) {
        if (T* match = root->GetComponentInChildren<T>(includeInactive)) return match;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    for (const auto& root : _roots) {
        for (T* match : root->GetComponentsInChildren<T>(includeInactive)) found.push_back(match);
    }
    return found;
}

}  // namespace platform

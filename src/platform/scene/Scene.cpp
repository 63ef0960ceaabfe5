/*
 * Adds objects to a scene's tree, searches that tree and tears it down. A new object is attached
 * first and refreshed afterwards, so the refresh meets it in its final place. Searches go through
 * the roots in order and hand out plain pointers; ownership stays with the tree.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/Lifecycle.h"

namespace platform {

namespace {

void CollectTagged(const GameObject& object, std::string_view tag, bool firstOnly,
                   std::vector<GameObject*>& out) {
    // Ends the whole branch: nothing below an inactive object can be active in hierarchy.
    if (!object.activeInHierarchy()) return;
    if (object.tag() == tag) {
        out.push_back(const_cast<GameObject*>(&object));
        if (firstOnly) return;
    }
    for (int i = 0; i < object.ChildCount(); ++i) {
        CollectTagged(*object.Child(i), tag, firstOnly, out);
        // With `firstOnly`, `out` doubles as the found flag, so it must be empty on the first
        // call.
        if (firstOnly && !out.empty()) return;
    }
}

}  // namespace

Scene::Scene(int buildIndex) : _buildIndex(buildIndex) {}

Scene::~Scene() {
    // Last root first, so that each object goes before those made earlier.
    while (!_roots.empty()) {
        auto root = std::move(_roots.back());
        // The emptied slot goes before the object is freed, so `_roots` holds no null entry while
        // destructors run.
        _roots.pop_back();
        root.reset();
    }
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    Scene& home = parent ? parent->scene() : *this;
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), home, true));
    GameObject* created = GameObject::Attach(std::move(object), parent, home);
    Lifecycle::RefreshTree(*created);
    return created;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    roots.reserve(_roots.size());
    for (const auto& root : _roots) roots.push_back(root.get());
    return roots;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    // An empty tag would otherwise match objects whose own tag is empty.
    if (tag.empty()) return nullptr;
    std::vector<GameObject*> found;
    for (const auto& root : _roots) {
        CollectTagged(*root, tag, true, found);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    if (tag.empty()) return found;
    for (const auto& root : _roots) CollectTagged(*root, tag, false, found);
    return found;
}

GameObject* Scene::FindByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // "/A/B/C" gives `first` "A" and `rest` "B/C".
    const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (const auto& root : _roots) {
        if (root->name() != first) continue;
        // Roots may share a name, so a miss under one moves on to the next.
        if (GameObject* found = root->Find(rest)) return found;
    }
    return nullptr;
}

}  // namespace platform

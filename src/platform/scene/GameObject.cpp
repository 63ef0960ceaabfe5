/*
 * Keeps the tree of objects and the components on them. Ownership runs downwards through unique
 * pointers, from a scene's roots to children and components, while the parent and scene pointers
 * only look back up. Moves and copies go through Attach, which changes the structure without
 * calling hooks; the public methods call Lifecycle::RefreshTree afterwards, so hooks see the
 * finished tree. Whether an object is active or being destroyed is worked out by walking up the
 * parents on each call, so nothing has to be updated below an object when its flags change.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/Scene.h"

namespace platform {

namespace {

// Matches one name per level and recurses with the rest. For "a/b" with two children named "a", of
// which only the second has a "b", the first recursion returns nullptr and the loop goes on to the
// second. A trailing slash leaves an empty rest, so "a/" finds the same object as "a".
GameObject* FindBelow(const GameObject& from, std::string_view path) {
    if (path.empty()) return const_cast<GameObject*>(&from);
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (int i = 0; i < from.ChildCount(); ++i) {
        GameObject* child = from.Child(i);
        if (child->name() != first) continue;
        if (GameObject* found = FindBelow(*child, rest)) return found;
    }
    return nullptr;
}

}  // namespace

// CopySubtree passes false for `withTransform`, because the cloned transform arrives as the first
// component; until then transform() must not be called.
GameObject::GameObject(std::string name, Scene& scene, bool withTransform)
    : _name(std::move(name)), _scene(&scene) {
    if (withTransform) {
        auto transform = std::make_unique<Transform>();
        transform->_gameObject = this;
        transform->_cloner = ClonerFor<Transform>();
        _components.push_back(std::move(transform));
    }
}

GameObject::~GameObject() {
    Lifecycle::ForgetObject(*this);
    // Children before the components, the transform last.
    while (!_children.empty()) {
        // Taken out of the list before it is freed, so code run by its destructor doesn't find a
        // half-destroyed child here. The components below go the same way.
        auto child = std::move(_children.back());
        _children.pop_back();
        child.reset();
    }
    while (!_components.empty()) {
        auto component = std::move(_components.back());
        _components.pop_back();
        component.reset();
    }
}

GameObject* GameObject::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)].get();
}

GameObject* GameObject::Child(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) return child.get();
    }
    return nullptr;
}

bool GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == _parent) return true;
    // IsChildOf counts the object itself, so this also refuses making an object its own parent.
    // Either case would close a loop that the walks up the parents never leave.
    if (newParent && newParent->IsChildOf(*this)) return false;
    if (IsBeingDestroyed()) return false;

    Transform& t = transform();
    // Read before the move, since the world values depend on the parent that is about to change.
    const Vec3 position = t.Position();
    const float rotation = t.Rotation();
    const Vec3 scale = t.LossyScale();

    Scene& home = newParent ? newParent->scene() : *_scene;
    Attach(Detach(), newParent, home);

    if (worldPositionStays) {
        t.SetRotation(rotation);
        const Vec3 parentScale =
            newParent ? newParent->transform().LossyScale() : Vec3{1.0f, 1.0f, 1.0f};
        const Vec3 local = t.LocalScale();
        // A zero parent scale leaves nothing to solve for: keep the local value.
        const auto solve = [](float world, float parent, float keep) {
            return parent == 0.0f ? keep : world / parent;
        };
        // Divides per axis: a world scale of 6 under a parent scale of 2 gives a local scale of 3.
        t.SetLocalScale({solve(scale.x, parentScale.x, local.x),
                         solve(scale.y, parentScale.y, local.y),
                         solve(scale.z, parentScale.z, local.z)});
        t.SetPosition(position);
    }
    // Last, so hooks run by the move see the new parent and the final transform.
    Lifecycle::RefreshTree(*this);
    return true;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (o == &ancestor) return true;
    }
    return false;
}

std::string GameObject::Path() const {
    // Collected from this object upwards, then read backwards to start at the root.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->_parent) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += '/';
        path += (*it)->_name;
    }
    return path;
}

GameObject* GameObject::Find(std::string_view path) const {
    return FindBelow(*this, path);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // Under an inactive ancestor the flag still changes, but activeInHierarchy stays false, so
    // nothing below becomes active.
    Lifecycle::RefreshTree(*this);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (!o->_activeSelf || o->_dying) return false;
    }
    return true;
}

GameObject* GameObject::Clone(GameObject* parent) const {
    Scene& home = parent ? parent->scene() : *_scene;
    CloneMap map;
    // The copy is complete before it is attached, so `parent` may lie inside the subtree being
    // copied without the copy containing itself. If copying throws, the unique pointers free what
    // was built and the scene is unchanged.
    GameObject* copy = Attach(CopySubtree(*this, home, map), parent, home);

    std::vector<Component*> copies;
    // Listed up front, so components that OnCloned adds don't disturb the loop and get no OnCloned
    // themselves.
    Lifecycle::CollectComponents(*copy, copies);
    for (Component* component : copies) {
        Lifecycle::HookScope scope;
        component->OnCloned(map);
    }
    Lifecycle::RefreshTree(*copy);
    return copy;
}

// Builds a detached copy, parents before children, and records each pair in `map`. Destroy
// requests and the dontDestroyOnLoad mark are not carried over, so the copy starts without them.
std::unique_ptr<GameObject> GameObject::CopySubtree(const GameObject& original, Scene& scene,
                                                    CloneMap& map) {
    std::unique_ptr<GameObject> copy(new GameObject(original._name, scene, false));
    copy->_tag = original._tag;
    copy->_activeSelf = original._activeSelf;
    map._objects[&original] = copy.get();
    for (const auto& component : original._components) {
        std::unique_ptr<Component> clone = component->Clone();
        if (!clone) {
            throw std::logic_error("a component of '" + original._name + "' cloned to nothing");
        }
        // transform() casts the first component without a check, so a clone of another type must
        // not get into that place.
        if (copy->_components.empty() && !dynamic_cast<Transform*>(clone.get())) {
            throw std::logic_error("the transform of '" + original._name +
                                   "' cloned to something else");
        }
        clone->_gameObject = copy.get();
        map._components[component.get()] = clone.get();
        copy->_components.push_back(std::move(clone));
    }
    for (const auto& child : original._children) {
        auto childCopy = CopySubtree(*child, scene, map);
        childCopy->_parent = copy.get();
        copy->_children.push_back(std::move(childCopy));
    }
    return copy;
}

void GameObject::Destroy(GameObject* object) {
    if (object) Lifecycle::RequestDestroy(*object);
}

bool GameObject::IsDestroyRequested() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (o->_destroyRequested) return true;
    }
    return false;
}

// The back pointer and the cloner are set before the component is placed, and its Refresh comes
// last, as that may run hooks which use both. With `asTransform` the old transform is shut down
// first, after the new one has taken its place: transform() called from the old one's hooks
// already returns the new one.
void GameObject::AttachComponent(std::unique_ptr<Component> component, Component::Cloner cloner,
                                 bool asTransform) {
    Component* added = component.get();
    added->_gameObject = this;
    added->_cloner = cloner;
    if (asTransform) {
        std::unique_ptr<Component> old = std::exchange(_components.front(), std::move(component));
        old->_destroyed = true;
        old->Refresh();
        // Refresh stops routines only when the object is inactive in hierarchy, so on an active
        // object they have to be stopped here.
        old->StopAllRoutines();
        if (old->_created) {
            Lifecycle::HookScope scope;
            old->OnDestroy();
        }
        Lifecycle::Retire(std::move(old));
    } else {
        _components.push_back(std::move(component));
    }
    added->Refresh();
}

// The object must be in the list its parent or scene holds, as the search result is used
// unchecked. `_scene` keeps its old value until Attach sets it, and the caller must keep the
// returned pointer or the subtree is freed.
std::unique_ptr<GameObject> GameObject::Detach() {
    auto& siblings = _parent ? _parent->_children : _scene->_roots;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto& o) { return o.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    return self;
}

GameObject* GameObject::Attach(std::unique_ptr<GameObject> object, GameObject* parent,
                               Scene& scene) {
    GameObject* attached = object.get();
    // The whole subtree is walked only when the scene really changes; every object in it holds its
    // own scene pointer.
    if (attached->_scene != &scene) attached->SetSceneRecursive(scene);
    attached->_parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(object));
    } else {
        scene._roots.push_back(std::move(object));
    }
    return attached;
}

void GameObject::SetSceneRecursive(Scene& scene) {
    _scene = &scene;
    for (auto& child : _children) child->SetSceneRecursive(scene);
}

// Looks at the ancestors too, so an object below a dying one can't be moved out of the subtree and
// escape its destruction.
bool GameObject::IsBeingDestroyed() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (o->_dying) return true;
    }
    return false;
}

GameObject& GameObject::Root() {
    GameObject* o = this;
    while (o->_parent) o = o->_parent;
    return *o;
}

}  // namespace platform

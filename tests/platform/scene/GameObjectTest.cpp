// Hierarchy, components, finding, cloning and deferred destruction.

#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/CloneMap.h"
#include "platform/scene/Recorder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

using platform::CloneMap;
using platform::Component;
using platform::GameObject;
using platform::Scene;
using platform::SceneManager;
using platform::Transform;
using platform::Vec3;
using scenetest::Recorder;
using scenetest::Take;

// Gives the tests short access to the current scene; it is looked up at each call and not stored.
class GameObjectTest : public scenetest::SceneFixture {
  protected:
    Scene& scene() { return SceneManager::Current(); }
};

// Holds references the way a view component does: into its own prefab and
// out to the rest of the scene.
class Linker : public Component {
  public:
    // References to other objects and components. They are not owned, and a clone must have them
    // remapped in OnCloned.
    GameObject* target = nullptr;
    Recorder* peer = nullptr;
    int value = 0;
    // May be null, which keeps the hooks silent. A clone copies the pointer and so writes to the
    // same log.
    scenetest::HookLog* log = nullptr;

  protected:
    void OnCreate() override {
        if (log) log->push_back("Link.Create");
    }
    // The fields were copied from the template and still point into it. Map swaps a reference to
    // something inside the cloned subtree for its copy and hands back one that leads outside
    // unchanged.
    void OnCloned(const CloneMap& map) override {
        target = map.Map(target);
        peer = map.Map(peer);
        if (log) log->push_back("Link.Cloned");
    }
};

// Counts live instances; cannot be copy-constructed.
class Counted : public Component {
  public:
    explicit Counted(int* alive) : _alive(alive) { ++*_alive; }
    // This is what makes cloning an object with this component fail.
    Counted(const Counted&) = delete;
    ~Counted() override { --*_alive; }

  private:
    // Belongs to the test and must outlive every instance, since the destructor writes to it.
    int* _alive;
};

class DerivedTransform : public Transform {
  public:
    // The default differs from the 9 a test sets, so a clone that was built afresh instead of
    // copied would be noticed.
    int extra = 7;
};

TEST_F(GameObjectTest, ChildrenByIndexAndNameAndPaths) {
    GameObject* canvas = scene().CreateObject("Canvas");
    GameObject* menu = scene().CreateObject("Menu", canvas);
    GameObject* play = scene().CreateObject("Play", menu);
    scene().CreateObject("Quit", menu)->SetActive(false);

    EXPECT_EQ(menu->ChildCount(), 2);
    EXPECT_EQ(menu->Child(0), play);
    EXPECT_EQ(menu->Child(1)->name(), "Quit");
    // An index outside 0 to ChildCount() - 1 gives null and no error, on either side.
    EXPECT_EQ(menu->Child(2), nullptr);
    EXPECT_EQ(menu->Child(-1), nullptr);
    EXPECT_EQ(menu->Child("Play"), play);
    EXPECT_EQ(menu->Child("Missing"), nullptr);
    EXPECT_EQ(play->Path(), "Canvas/Menu/Play");
    EXPECT_EQ(canvas->Path(), "Canvas");

    // One lookup by path and the full path of the object it must find; a null found means that the
    // lookup has to miss.
    struct Case {
        const char* path;
        const char* found;  // its Path(), or nullptr
    };
    const Case cases[] = {
        {"Canvas/Menu/Play", "Canvas/Menu/Play"},
        {"/Canvas/Menu", "Canvas/Menu"},
        {"Canvas/Menu/Quit", "Canvas/Menu/Quit"},  // inactive objects count
        {"Canvas/Play", nullptr},
        {"Menu", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // A path begins at a root and names every level. So Menu alone misses, being no root, and
        // Canvas/Play misses because Play is not a direct child of Canvas.
        GameObject* found = scene().FindByPath(c.path);
        if (c.found) {
            ASSERT_NE(found, nullptr) << c.path;
            EXPECT_EQ(found->Path(), c.found);
        } else {
            EXPECT_EQ(found, nullptr) << c.path;
        }
    }
    // Unlike the scene's lookup, this path starts below the object it is called on.
    EXPECT_EQ(canvas->Find("Menu/Play"), play);
    EXPECT_EQ(canvas->Find(""), canvas);
}

TEST_F(GameObjectTest, PathsWithRepeatedNamesFindTheFirstObjectThatHasTheWholePath) {
    GameObject* first = scene().CreateObject("Row");
    scene().CreateObject("Label", first);
    GameObject* second = scene().CreateObject("Row");
    GameObject* button = scene().CreateObject("Button", second);
    // The first Row has no Button, so the search may not settle on the first match for a name but
    // must go on to the second Row.
    EXPECT_EQ(scene().FindByPath("Row/Button"), button);
    EXPECT_EQ(scene().FindByPath("Row"), first);
}

TEST_F(GameObjectTest, SetParentRefusesCyclesAndMovesActivation) {
    Recorder* a = Make("A");
    Recorder* b = Make("B", &a->gameObject());
    Recorder* off = Make("Off", nullptr, false);
    // Drops the hooks logged while the objects were made, so that the checks below see only what
    // SetParent causes.
    log.clear();
    GameObject& ao = a->gameObject();
    GameObject& bo = b->gameObject();

    // An object can go neither under itself nor under its own descendant. Both calls return false
    // and leave the hierarchy as it was: A and Off are the roots, and B is still under A.
    EXPECT_FALSE(ao.SetParent(&ao));
    EXPECT_FALSE(ao.SetParent(&bo));
    EXPECT_EQ(bo.parent(), &ao);
    EXPECT_EQ(scene().RootCount(), 2);

    // B's own active flag is untouched, but under an inactive parent it is no longer active in the
    // scene, so its deactivate hook runs.
    EXPECT_TRUE(bo.SetParent(&off->gameObject()));
    EXPECT_EQ(Take(log), "B.Deactivate");
    EXPECT_EQ(bo.Path(), "Off/B");
    EXPECT_EQ(ao.ChildCount(), 0);
    // Without a parent B becomes a root again, placed last, and is activated. It is not created a
    // second time, so only the activate hook is logged.
    EXPECT_TRUE(bo.SetParent(nullptr));
    EXPECT_EQ(Take(log), "B.Activate");
    EXPECT_EQ(scene().Roots().back(), &bo);
    EXPECT_FALSE(off->isActiveAndEnabled());
}

TEST_F(GameObjectTest, SetParentKeepsWorldOrLocalPlacement) {
    GameObject* parent = scene().CreateObject("Parent");
    parent->transform().SetLocalPosition({100, 50, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    parent->transform().SetLocalRotation(90);
    GameObject* kept = scene().CreateObject("Kept");
    kept->transform().SetLocalPosition({120, 50, 0});
    kept->transform().SetLocalRotation(30);
    GameObject* local = scene().CreateObject("Local");
    local->transform().SetLocalPosition({10, 0, 0});

    // By default the placement in the world is kept and the local values are worked out anew. The
    // rotation of 30 under a parent turned by 90 becomes -60, and the local scale makes up for the
    // parent's 2, so the scale in the world stays 1.
    kept->SetParent(parent);
    const Vec3 world = kept->transform().Position();
    EXPECT_NEAR(world.x, 120, 1e-4);
    EXPECT_NEAR(world.y, 50, 1e-4);
    EXPECT_NEAR(kept->transform().Rotation(), 30, 1e-4);
    EXPECT_NEAR(kept->transform().LocalRotation(), -60, 1e-4);
    EXPECT_NEAR(kept->transform().LossyScale().x, 1, 1e-6);

    // With false the local values are kept, and the object moves in the world instead.
    local->SetParent(parent, false);
    EXPECT_EQ(local->transform().LocalPosition(), (Vec3{10, 0, 0}));
    // 90 degrees turns +x into +y, scaled by 2.
    EXPECT_NEAR(local->transform().Position().x, 100, 1e-4);
    // The 10 along x becomes 20 along y, so y is 50 + 20 = 70 and x stays at the parent's 100.
    EXPECT_NEAR(local->transform().Position().y, 70, 1e-4);
}

TEST_F(GameObjectTest, ComponentsAreFoundByTypeInOrderAndInChildren) {
    GameObject* root = scene().CreateObject("Root");
    Recorder* first = root->AddComponent<Recorder>(&log, "first");
    Recorder* second = root->AddComponent<Recorder>(&log, "second");
    GameObject* hidden = scene().CreateObject("Hidden", root);
    hidden->SetActive(false);
    GameObject* shown = scene().CreateObject("Shown", hidden);
    Linker* deep = shown->AddComponent<Linker>();

    // The transform counts as a component too, next to the two recorders.
    EXPECT_EQ(root->ComponentCount(), 3);
    EXPECT_EQ(root->GetComponent<Transform>(), &root->transform());
    EXPECT_EQ(root->GetComponent<Recorder>(), first);
    EXPECT_EQ(root->GetComponents<Recorder>(), (std::vector<Recorder*>{first, second}));
    // Asking for the base type matches every component, the transform included.
    EXPECT_EQ(root->GetComponents<Component>().size(), 3u);
    EXPECT_EQ(root->GetComponent<Linker>(), nullptr);
    // Shown is not switched off itself, but its parent Hidden is, so the search passes over it
    // unless inactive objects are asked for.
    EXPECT_EQ(root->GetComponentInChildren<Linker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Linker>(true), deep);
    EXPECT_EQ(scene().FindObjectOfType<Linker>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Linker>(true), deep);
    hidden->SetActive(true);
    EXPECT_EQ(scene().FindObjectOfType<Linker>(), deep);
    // Root, Hidden and Shown have one transform each, and all three are active by now.
    EXPECT_EQ(scene().FindObjectsOfType<Transform>().size(), 3u);
    EXPECT_EQ(scene().FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{first, second}));

    // Visited in order without a list; one added on the way comes last.
    std::vector<Recorder*> visited;
    root->ForEachComponent<Recorder>([&](Recorder& r) {
        visited.push_back(&r);
        // Adds only on the first visit; adding on each one would give the walk a new component
        // every time, and it would not end.
        if (visited.size() == 1) root->AddComponent<Recorder>(&log, "third");
    });
    EXPECT_EQ(visited, (std::vector<Recorder*>{first, second, root->GetComponents<Recorder>()[2]}));
}

TEST_F(GameObjectTest, FindWithTagSeesActiveObjectsOnly) {
    GameObject* a = scene().CreateObject("A");
    GameObject* b = scene().CreateObject("B", a);
    GameObject* c = scene().CreateObject("C");
    b->SetTag("Player");
    c->SetTag("Player");
    // Both objects carry the tag. B is found first, as it lies below the first root and C is the
    // second.
    EXPECT_EQ(scene().FindWithTag("Player"), b);
    EXPECT_EQ(scene().FindObjectsWithTag("Player"), (std::vector<GameObject*>{b, c}));
    // B goes inactive along with its parent, which leaves C as the first match.
    a->SetActive(false);
    EXPECT_EQ(scene().FindWithTag("Player"), c);
    EXPECT_EQ(scene().FindWithTag(""), nullptr);
    EXPECT_EQ(scene().FindWithTag("Enemy"), nullptr);
}

TEST_F(GameObjectTest, ADerivedTransformTakesThePlaceOfThePlainOne) {
    GameObject* object = scene().CreateObject("Panel");
    object->transform().SetLocalPosition({3, 4, 0});
    object->transform().SetLocalScale({2, 2, 2});
    object->AddComponent<Recorder>(&log, "R");
    // An object has exactly one transform, so this replaces the plain one and takes over its
    // position and scale. References obtained from transform() earlier still name the replaced one
    // and must not be kept past the frame.
    DerivedTransform* rect = object->AddComponent<DerivedTransform>();
    EXPECT_EQ(&object->transform(), rect);
    // The new transform and the recorder; the replaced transform no longer counts.
    EXPECT_EQ(object->ComponentCount(), 2);
    EXPECT_EQ(rect->LocalPosition(), (Vec3{3, 4, 0}));
    EXPECT_EQ(rect->LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_TRUE(rect->isActiveAndEnabled());
    // Asking again, for this type or for its base, gives back the transform that is there and adds
    // none.
    EXPECT_EQ(object->AddComponent<DerivedTransform>(), rect);
    EXPECT_EQ(object->AddComponent<Transform>(), rect);

    rect->extra = 9;
    GameObject* copy = object->Clone();
    // The transform is handed out as its base type, so the cast shows whether the copy kept the
    // derived one.
    auto* copied = dynamic_cast<DerivedTransform*>(&copy->transform());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->extra, 9);
    Frame();  // the replaced transform is freed at the end of the frame
}

TEST_F(GameObjectTest, CloneCopiesTheSubtreeAndRemapsReferencesInsideIt) {
    Recorder* outside = Make("Outside");
    GameObject* prefab = scene().CreateObject("Item");
    // As the template is inactive, the components added below it are not created, and neither are
    // those of its copy until that is activated.
    prefab->SetActive(false);
    prefab->SetTag("item");
    prefab->transform().SetLocalPosition({1, 2, 3});
    GameObject* label = scene().CreateObject("Label", prefab);
    Recorder* labelRec = label->AddComponent<Recorder>(&log, "Label");
    GameObject* icon = scene().CreateObject("Icon", prefab);
    icon->SetActive(false);
    Linker* link = prefab->AddComponent<Linker>();
    // Both references lead into the template's own subtree, so in the copy they must lead to the
    // copied label and its recorder.
    link->target = label;
    link->peer = labelRec;
    link->value = 42;
    Linker* outward = label->AddComponent<Linker>();
    // These two lead out of the subtree, and the copy has to share them with the template.
    outward->target = &outside->gameObject();
    outward->peer = outside;
    GameObject* parent = scene().CreateObject("List");
    log.clear();

    GameObject* copy = prefab->Clone(parent);
    EXPECT_EQ(Take(log), "") << "a clone of an inactive template is not created";
    ASSERT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->Path(), "List/Item");
    EXPECT_EQ(copy->tag(), "item");
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform().LocalPosition(), (Vec3{1, 2, 3}));
    ASSERT_EQ(copy->ChildCount(), 2);
    // The active flag is copied for each object on its own, so the icon stays off even after the
    // copy's root is switched on.
    EXPECT_FALSE(copy->Child("Icon")->activeSelf());

    Linker* copiedLink = copy->GetComponent<Linker>();
    ASSERT_NE(copiedLink, link);
    EXPECT_EQ(copiedLink->value, 42);
    EXPECT_EQ(copiedLink->target, copy->Child("Label"));
    EXPECT_EQ(copiedLink->peer, copy->Child("Label")->GetComponent<Recorder>());
    EXPECT_NE(copiedLink->peer, labelRec);
    Linker* copiedOutward = copy->Child("Label")->GetComponent<Linker>();
    EXPECT_EQ(copiedOutward->target, &outside->gameObject()) << "outside references stay";
    EXPECT_EQ(copiedOutward->peer, outside);
    EXPECT_EQ(link->target, label) << "the template is untouched";

    copy->SetActive(true);
    // The copy's label is created only now, on its first activation. The linkers have no log and
    // stay silent.
    EXPECT_EQ(Take(log), "Label.Create Label.Activate");
    // The copy has its own fields, so a change to it does not reach the template.
    copiedLink->value = 5;
    EXPECT_EQ(link->value, 42);
}

TEST_F(GameObjectTest, CloneUnderAnActiveParentRunsHooksInHierarchyOrder) {
    // The template starts inactive, which splits the work in two: OnCloned runs during Clone, and
    // the create and activate hooks wait for SetActive.
    Recorder* root = Make("Tpl", nullptr, false);
    Make("Child", &root->gameObject());
    root->gameObject().AddComponent<Recorder>(&log, "Tpl2");
    root->gameObject().AddComponent<Linker>()->log = &log;
    Recorder* parent = Make("Parent");
    log.clear();
    GameObject* copy = root->gameObject().Clone(&parent->gameObject());
    EXPECT_EQ(Take(log), "Link.Cloned");
    copy->SetActive(true);
    // Each component is created and activated before the next one in the same object, and the
    // child follows after all components of its parent.
    EXPECT_EQ(Take(log),
              "Tpl.Create Tpl.Activate Tpl2.Create Tpl2.Activate Link.Create "
              "Child.Create Child.Activate");

    // Activating the template runs its own hooks, which the next line removes from the log before
    // the second clone.
    root->gameObject().SetActive(true);
    log.clear();
    // This time the template and the new parent are both active, so the copy comes to life within
    // Clone itself.
    root->gameObject().Clone(&parent->gameObject());
    // Every copy is remapped before the first hook of any copy.
    EXPECT_EQ(Take(log),
              "Link.Cloned Tpl.Create Tpl.Activate Tpl2.Create Tpl2.Activate "
              "Link.Create Child.Create Child.Activate");
    // Both copies are under Parent; the template is still a root.
    EXPECT_EQ(parent->gameObject().ChildCount(), 2);
}

TEST_F(GameObjectTest, CloneOfAComponentThatCannotBeCopiedThrowsAndAttachesNothing) {
    int alive = 0;
    GameObject* prefab = scene().CreateObject("Prefab");
    // The component sits on a child, so the failure comes from below the root of the subtree being
    // cloned.
    scene().CreateObject("Inner", prefab)->AddComponent<Counted>(&alive);
    EXPECT_THROW(prefab->Clone(), std::logic_error);
    // Prefab is still the only root, and the count of one instance shows that no half-made copy
    // was left alive.
    EXPECT_EQ(scene().RootCount(), 1);
    EXPECT_EQ(alive, 1);
    GameObject::Destroy(prefab);
    SceneManager::EndOfFrame();
    EXPECT_EQ(alive, 0);
}

TEST_F(GameObjectTest, DestroyIsDeferredToTheEndOfTheFrame) {
    int alive = 0;
    Recorder* p = Make("P");
    Recorder* c = Make("C", &p->gameObject());
    // This child is inactive and was never created, so it must log neither a deactivate nor a
    // destroy hook.
    Make("Uncreated", &p->gameObject(), false);
    p->gameObject().AddComponent<Counted>(&alive);
    Make("Other");
    Frame();
    log.clear();

    // Asking twice, asking for a child of an object already marked, and passing null are all
    // allowed. The log further down shows each hook once.
    GameObject::Destroy(&p->gameObject());
    GameObject::Destroy(&p->gameObject());
    GameObject::Destroy(&c->gameObject());
    GameObject::Destroy(nullptr);
    // A request covers the whole subtree, so the child is marked as well.
    EXPECT_TRUE(c->gameObject().IsDestroyRequested());
    // Update and EndOfFrame are called apart here, so that the test can look at the scene between
    // the request and the destruction.
    SceneManager::Update();
    EXPECT_EQ(Take(log), "P.Frame C.Frame Other.Frame") << "still there during the frame";
    EXPECT_EQ(alive, 1);
    SceneManager::EndOfFrame();
    // Deactivated in hierarchy order, then destroyed children first.
    EXPECT_EQ(Take(log), "P.Deactivate C.Deactivate C.Destroy P.Destroy");
    EXPECT_EQ(alive, 0);
    // Only Other is left.
    EXPECT_EQ(scene().RootCount(), 1);
    EXPECT_EQ(scene().FindByPath("P"), nullptr);
    Frame();
    EXPECT_EQ(Take(log), "Other.Frame");
}

TEST_F(GameObjectTest, DestroyHooksRequestedMeanwhileJoinTheSameBatchBeforeAnythingIsFreed) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    Recorder* c = Make("C");
    log.clear();
    // Filled by B's destroy hook with the id it reads from A.
    std::string seenId;
    // A destroys B from its OnDestroy, and B reads A's id back from its own
    // OnDestroy: both must still be alive (the sanitizer run checks).
    a->actions["Destroy"] = [&](Recorder&) { GameObject::Destroy(&b->gameObject()); };
    b->actions["Destroy"] = [&](Recorder&) { seenId = a->id(); };
    c->actions["Deactivate"] = [&](Recorder&) {
        // An object that is being destroyed cannot be moved, so SetParent returns false and C goes
        // down with the batch.
        EXPECT_FALSE(c->gameObject().SetParent(&b->gameObject())) << "no escape while dying";
    };
    GameObject::Destroy(&a->gameObject());
    GameObject::Destroy(&c->gameObject());
    SceneManager::EndOfFrame();
    // A and C were requested, so both are deactivated first and then get their destroy hooks. A's
    // hook requests B, which is taken up before EndOfFrame returns and passes through the same two
    // steps after them.
    EXPECT_EQ(Take(log), "A.Deactivate C.Deactivate A.Destroy C.Destroy B.Deactivate B.Destroy");
    EXPECT_EQ(seenId, "A");
    EXPECT_EQ(scene().RootCount(), 0);
}

TEST_F(GameObjectTest, AnObjectMovedIntoADyingSubtreeIsDestroyedWithIt) {
    Recorder* doomed = Make("Doomed");
    Recorder* mover = Make("Mover");
    log.clear();
    // Mover was never requested. It enters the subtree only while Doomed is being deactivated,
    // after the destruction has begun.
    doomed->actions["Deactivate"] = [&](Recorder&) {
        mover->gameObject().SetParent(&doomed->gameObject());
    };
    GameObject::Destroy(&doomed->gameObject());
    SceneManager::EndOfFrame();
    // Mover still gets its own deactivate hook, and as a child it is destroyed before Doomed.
    EXPECT_EQ(Take(log), "Doomed.Deactivate Mover.Deactivate Mover.Destroy Doomed.Destroy");
    EXPECT_EQ(scene().RootCount(), 0);
}

}  // namespace

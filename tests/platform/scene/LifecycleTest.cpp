// The ordering contract of the component hooks: load, activation cascades,
// the enabled flag, state changes made inside hooks, OnFirstActive.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Recorder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace {

using platform::GameObject;
using platform::Scene;
using platform::SceneManager;
using scenetest::HookLog;
using scenetest::Recorder;
using scenetest::Take;

class LifecycleTest : public scenetest::SceneFixture {};

// The active flag is set before the recorder is added, so on an inactive object the recorder never
// sees an active moment and logs nothing. The name doubles as the recorder's id, which is what the
// expected logs show.
Recorder* Rec(Scene& scene, HookLog& log, const std::string& name, GameObject* parent = nullptr,
              bool active = true) {
    GameObject* object = scene.CreateObject(name, parent);
    object->SetActive(active);
    return object->AddComponent<Recorder>(&log, name);
}

// One scene and its two expected logs: atLoad is taken right after LoadNow returns, firstUpdate
// after the single Frame that follows.
struct LoadCase {
    const char* name;
    std::function<void(Scene&, HookLog&)> build;
    const char* atLoad;
    const char* firstUpdate;
};

// At load, each component gets Create and Activate back to back before the next one is visited,
// depth first: A2a comes after A2 and before the next root, B. The first update then makes two
// full passes, every First before any Frame.
TEST_F(LifecycleTest, LoadCreatesAndActivatesInHierarchyOrderAndStartsAtTheNextUpdate) {
    const LoadCase cases[] = {
        {"roots and nested children",
         [](Scene& s, HookLog& hooks) {
             GameObject* a = &Rec(s, hooks, "A")->gameObject();
             Rec(s, hooks, "A1", a);
             GameObject* a2 = &Rec(s, hooks, "A2", a)->gameObject();
             Rec(s, hooks, "A2a", a2);
             Rec(s, hooks, "B");
         },
         "A.Create A.Activate A1.Create A1.Activate A2.Create A2.Activate A2a.Create "
         "A2a.Activate B.Create B.Activate",
         "A.First A1.First A2.First A2a.First B.First A.Frame A1.Frame A2.Frame A2a.Frame "
         "B.Frame"},
        {"components of one object, each created then activated",
         [](Scene& s, HookLog& hooks) {
             GameObject* x = &Rec(s, hooks, "X1")->gameObject();
             x->AddComponent<Recorder>(&hooks, "X2");
         },
         "X1.Create X1.Activate X2.Create X2.Activate", "X1.First X2.First X1.Frame X2.Frame"},
        {"an inactive object and its subtree wait",
         [](Scene& s, HookLog& hooks) {
             // Only A1 is switched off. A1a keeps its own active flag but is inactive through its
             // parent, so neither of them logs even a Create.
             GameObject* a = &Rec(s, hooks, "A")->gameObject();
             GameObject* a1 = &Rec(s, hooks, "A1", a, false)->gameObject();
             Rec(s, hooks, "A1a", a1);
             Rec(s, hooks, "B");
         },
         "A.Create A.Activate B.Create B.Activate", "A.First B.First A.Frame B.Frame"},
        {"a disabled component is created, not activated",
         [](Scene& s, HookLog& hooks) {
             // The flag is cleared while the builder runs, before any hook. Disabling holds back
             // Activate, First and Frame but not Create, unlike an inactive object, which also
             // holds back Create.
             Rec(s, hooks, "A")->SetEnabled(false);
             Rec(s, hooks, "B");
         },
         "A.Create B.Create B.Activate", "B.First B.Frame"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case resets the engine itself. The log is
        // cleared after the reset so that nothing logged during it can reach this case's
        // expectations.
        SceneManager::ResetRunState();
        log.clear();
        SceneManager::Register(0, [&](Scene& scene) {
            c.build(scene, log);
            EXPECT_EQ(Take(log), "") << "no hook runs while the builder fills the scene";
        });
        ASSERT_TRUE(SceneManager::LoadNow(0));
        EXPECT_EQ(Take(log), c.atLoad);
        Frame();
        EXPECT_EQ(Take(log), c.firstUpdate);
    }
}

// Creation is deferred per object and happens once. A1a is active itself but waits for A1, and a
// later off and on repeats only Deactivate and Activate.
TEST_F(LifecycleTest, AnObjectInactiveAtLoadIsCreatedWhenItFirstBecomesActive) {
    Recorder* a1 = nullptr;
    SceneManager::Register(0, [&](Scene& s) {
        GameObject* a = &Rec(s, log, "A")->gameObject();
        a1 = Rec(s, log, "A1", a, false);
        Rec(s, log, "A1a", &a1->gameObject());
    });
    SceneManager::LoadNow(0);
    Frame();
    log.clear();

    a1->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "A1.Create A1.Activate A1a.Create A1a.Activate");
    Frame();
    // Late starters still get First ahead of the whole frame pass, so A1.First and A1a.First
    // precede A.Frame although A is higher in the hierarchy.
    EXPECT_EQ(Take(log), "A1.First A1a.First A.Frame A1.Frame A1a.Frame");

    a1->gameObject().SetActive(false);
    a1->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "A1.Deactivate A1a.Deactivate A1.Activate A1a.Activate");
    Frame();
    EXPECT_EQ(Take(log), "A.Frame A1.Frame A1a.Frame") << "created and started once only";
}

// A hook fires when the combined state (object active, all parents active, component enabled)
// changes, not when one flag is written. That is why several steps expect an empty log.
TEST_F(LifecycleTest, HooksFollowOnlyRealChangesOfActiveAndEnabledInHierarchy) {
    Recorder* p = Make("P");
    Recorder* c = Make("C", &p->gameObject());
    GameObject& po = p->gameObject();
    GameObject& co = c->gameObject();
    log.clear();

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // The steps share one pair of objects and build on each other, so their order matters. For
    // example, "parent on" logs C.Activate only because the step before it set the child's own
    // flag while the parent was still off.
    const Step steps[] = {
        {"child off", [&] { co.SetActive(false); }, "C.Deactivate"},
        {"parent off over an inactive child", [&] { po.SetActive(false); }, "P.Deactivate"},
        {"child on under an inactive parent", [&] { co.SetActive(true); }, ""},
        {"parent on", [&] { po.SetActive(true); }, "P.Activate C.Activate"},
        {"parent on again", [&] { po.SetActive(true); }, ""},
        {"child disabled", [&] { c->SetEnabled(false); }, "C.Deactivate"},
        {"child disabled again", [&] { c->SetEnabled(false); }, ""},
        {"parent off over a disabled child", [&] { po.SetActive(false); }, "P.Deactivate"},
        {"child enabled under an inactive parent", [&] { c->SetEnabled(true); }, ""},
        {"parent on", [&] { po.SetActive(true); }, "P.Activate C.Activate"},
        {"parent disabled: the child stays", [&] { p->SetEnabled(false); }, "P.Deactivate"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Take(log), step.expected) << step.what;
    }
    // Disabling P's component leaves P's object active, and children depend on the object only, so
    // C stays active.
    EXPECT_FALSE(p->isActiveAndEnabled());
    EXPECT_TRUE(c->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ASiblingDeactivatedByAHookIsSkippedByTheCascade) {
    Recorder* p = Make("P");
    Recorder* a = Make("A", &p->gameObject());
    Recorder* b = Make("B", &p->gameObject());
    Make("C", &p->gameObject());
    p->gameObject().SetActive(false);
    EXPECT_EQ(Take(log),
              "P.Create P.Activate A.Create A.Activate B.Create B.Activate C.Create C.Activate "
              "P.Deactivate A.Deactivate B.Deactivate C.Deactivate");

    // Installed after the first activation, so it fires only in the cascade below. A's hook runs
    // before the cascade reaches B, which at that point has not been reactivated. Switching B off
    // therefore logs neither Activate nor Deactivate for it, and C is still visited.
    a->actions["Activate"] = [&](Recorder&) { b->gameObject().SetActive(false); };
    p->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "P.Activate A.Activate C.Activate");
    EXPECT_FALSE(b->isActiveAndEnabled());
}

TEST_F(LifecycleTest, AParentReactivatedInsideTheCascadeEndsConsistent) {
    Recorder* p = Make("P");
    Recorder* c1 = Make("C1", &p->gameObject());
    Recorder* c2 = Make("C2", &p->gameObject());
    log.clear();
    // Works once: the action removes itself, so a later Deactivate of C1 does not switch P on
    // again. The reactivation runs nested inside the outer SetActive(false), which is still
    // walking P's children when P.Activate and C1.Activate are logged.
    c1->actions["Deactivate"] = [&](Recorder& self) {
        self.actions.erase("Deactivate");
        p->gameObject().SetActive(true);
    };
    p->gameObject().SetActive(false);
    // C2 never saw the parent inactive by the time the cascade reached it.
    EXPECT_EQ(Take(log), "P.Deactivate C1.Deactivate P.Activate C1.Activate");
    EXPECT_TRUE(p->isActiveAndEnabled());
    EXPECT_TRUE(c1->isActiveAndEnabled());
    EXPECT_TRUE(c2->isActiveAndEnabled());
}

TEST_F(LifecycleTest, HooksThatToggleTheirOwnStateKeepTheHooksPaired) {
    // Made inactive so that the Create action can be installed in time. On an active object, Make
    // would return with Create already logged.
    Recorder* a = Make("A", nullptr, false);
    a->actions["Create"] = [](Recorder& self) { self.gameObject().SetActive(false); };
    a->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "A.Create") << "deactivated during creation: never activated";
    a->actions.clear();
    // Create is not logged again: creation counted as done even though its own hook switched the
    // object off.
    a->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "A.Activate");

    // The second SetActive below logs Activate, whose action disables the component at once and so
    // logs the matching Deactivate. The first Deactivate in the expected line comes from the plain
    // SetActive(false).
    a->actions["Activate"] = [](Recorder& self) { self.SetEnabled(false); };
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "A.Deactivate A.Activate A.Deactivate");
    EXPECT_FALSE(a->isActiveAndEnabled());
}

TEST_F(LifecycleTest, TheFramePassSkipsComponentsDeactivatedEarlierInThePass) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    Make("C");
    // Uses up the First hooks, so the passes below log Frame entries only.
    Frame();
    log.clear();
    // B is switched off while the pass is still at A. Its Deactivate is logged immediately, its
    // Frame is skipped, and the pass goes on to C.
    a->actions["Frame"] = [&](Recorder& self) {
        self.actions.erase("Frame");
        b->gameObject().SetActive(false);
    };
    Frame();
    EXPECT_EQ(Take(log), "A.Frame B.Deactivate C.Frame");
    b->gameObject().SetActive(true);
    Frame();
    EXPECT_EQ(Take(log), "B.Activate A.Frame B.Frame C.Frame") << "started already: no First";
}

TEST_F(LifecycleTest, ObjectsMadeOrActivatedDuringAFrameStartBeforeTheirFirstFrame) {
    // T and Late are inactive, so they log nothing until they or a copy are switched on. The
    // template itself is never activated: each T entry below comes from its clone, which carries
    // the same id.
    Recorder* templateRec = Make("T", nullptr, false);
    Recorder* p = Make("P");
    Recorder* a = Make("A", &p->gameObject());
    Recorder* late = Make("Late", nullptr, false);
    Frame();
    EXPECT_EQ(Take(log), "P.Create P.Activate A.Create A.Activate P.First A.First P.Frame A.Frame");

    a->actions["Frame"] = [&](Recorder& self) {
        self.actions.erase("Frame");
        GameObject* copy = templateRec->gameObject().Clone(&p->gameObject());
        EXPECT_FALSE(copy->activeSelf()) << "a clone keeps the template's activeSelf";
        // The clone logs Create and Activate here, inside A's Frame, but gets no Frame in this
        // pass, just like N and Late.
        copy->SetActive(true);
        self.gameObject().AddComponent<Recorder>(&log, "N");
        // Later in this pass's order, but not started yet: no frame now.
        late->gameObject().SetActive(true);
    };
    Frame();
    EXPECT_EQ(Take(log),
              "P.Frame A.Frame T.Create T.Activate N.Create N.Activate Late.Create Late.Activate");
    Frame();
    // The two passes use different orders. First follows the order of activation: T, N, Late.
    // Frame follows the hierarchy: N sits on A's object and so comes right after A, then the clone
    // as P's later child, then the root Late.
    EXPECT_EQ(Take(log), "T.First N.First Late.First P.Frame A.Frame N.Frame T.Frame Late.Frame");
}

TEST_F(LifecycleTest, FirstActiveRunsInTheUpdateAfterActivationAndCanChainActivations) {
    Recorder* a = Make("A");
    Recorder* b = Make("B", nullptr, false);
    // B has its Create, Activate and First while the update is still working through the pending
    // First hooks, so the pass must also pick up components added while it runs.
    a->actions["First"] = [&](Recorder&) { b->gameObject().SetActive(true); };
    EXPECT_EQ(Take(log), "A.Create A.Activate");
    Frame();
    // B, activated by A's OnFirstActive, starts in the same update, before
    // the frame pass.
    EXPECT_EQ(Take(log), "A.First B.Create B.Activate B.First A.Frame B.Frame");
}

TEST_F(LifecycleTest, FirstActiveWaitsForAComponentInactiveAgainBeforeTheUpdate) {
    Recorder* x = Make("X");
    // X was activated but goes inactive before any update, so its First stays pending. The Frame
    // below logs nothing, and First arrives in the first update that finds X active.
    x->gameObject().SetActive(false);
    Frame();
    EXPECT_EQ(Take(log), "X.Create X.Activate X.Deactivate");
    x->gameObject().SetActive(true);
    EXPECT_EQ(Take(log), "X.Activate");
    Frame();
    EXPECT_EQ(Take(log), "X.First X.Frame");

    // The same rule through the enabled flag. X keeps running meanwhile, so the first X.Frame
    // stands alone while Y is disabled, and the second follows Y.First.
    Recorder* y = Make("Y");
    y->SetEnabled(false);
    Frame();
    y->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(log),
              "Y.Create Y.Activate Y.Deactivate X.Frame Y.Activate Y.First X.Frame "
              "Y.Frame");
}

}  // namespace

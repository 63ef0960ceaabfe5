/*
 * Checks when the scene manager swaps scenes and in what order component hooks run, by comparing a
 * text log filled by Recorder components with an expected string. A test registers builders by
 * index, asks for a load and then drives the frame: Update runs the frame hooks, while EndOfFrame
 * resumes waiting routines, destroys doomed objects and only then carries out the pending load.
 * Take returns the log and empties it, so an expected string covers what happened since the last
 * Take or clear. The manager is used through static calls, so its state is not tied to one fixture
 * object.
 */
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/Recorder.h"
#include "platform/scene/RoutineScheduler.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Routine;
using platform::Scene;
using platform::SceneManager;
using scenetest::HookLog;
using scenetest::Recorder;
using scenetest::Take;

class SceneManagerTest : public scenetest::SceneFixture {
  protected:
    // Scene 0: Music (kept across loads), Menu/Button, Hud.
    // Scene 1: Game/Board.
    void RegisterScenes() {
        SceneManager::Register(0, [this](Scene& s) {
            // Music is made and marked on every build of scene 0, so loading that scene again adds
            // a second Music beside the kept one.
            GameObject* music = &Make(s, "Music")->gameObject();
            SceneManager::DontDestroyOnLoad(music);
            Make(s, "Button", &Make(s, "Menu")->gameObject());
            Make(s, "Hud");
        });
        SceneManager::Register(1, [this](Scene& s) {
            // Holds only if a kept object with a Recorder exists, so tests must load scene 0
            // before scene 1.
            EXPECT_NE(s.FindObjectOfType<Recorder>(), nullptr)
                << "kept objects are in the new scene while it is built";
            Make(s, "Board", &Make(s, "Game")->gameObject());
        });
    }
};

// Registers itself as the one instance, as the game's singletons do.
class Singleton : public Component {
  public:
    static inline Singleton* instance = nullptr;
    static inline int createdWhileAnotherLived = 0;
    static inline int created = 0;
    // Which creation this was (freed memory may be reused for the next).
    int serial = 0;

  protected:
    void OnCreate() override {
        // Stays at 0 only if the old instance ran OnDestroy before the new one ran OnCreate.
        if (instance) ++createdWhileAnotherLived;
        serial = ++created;
        instance = this;
    }
    void OnDestroy() override {
        // An instance that is no longer the current one must not clear the pointer, or it would
        // wipe out its successor.
        if (instance == this) instance = nullptr;
    }
};

TEST_F(SceneManagerTest, LoadReplacesTheSceneAtTheEndOfTheFrameKeepingMarkedObjects) {
    RegisterScenes();
    ASSERT_TRUE(SceneManager::LoadNow(0));
    Frame();
    log.clear();
    GameObject* music = SceneManager::Current().FindByPath("Music");

    ASSERT_TRUE(SceneManager::Load(1));
    EXPECT_EQ(SceneManager::PendingLoad(), 1);
    SceneManager::Update();
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 0);
    EXPECT_EQ(Take(log), "Music.Frame Menu.Frame Button.Frame Hud.Frame");

    SceneManager::EndOfFrame();
    // The old scene: all deactivated, then all destroyed; then the new one.
    EXPECT_EQ(Take(log),
              "Menu.Deactivate Button.Deactivate Hud.Deactivate Button.Destroy Menu.Destroy "
              "Hud.Destroy Game.Create Game.Activate Board.Create Board.Activate");
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 1);
    EXPECT_EQ(SceneManager::PendingLoad(), -1);
    Scene& scene = SceneManager::Current();
    ASSERT_EQ(scene.RootCount(), 2);
    EXPECT_EQ(scene.Roots()[0], music) << "kept objects go first";
    EXPECT_EQ(&music->scene(), &scene);
    EXPECT_EQ(scene.FindByPath("Menu"), nullptr);
    // Music has no First entry here: it already had its first frame in scene 0, and being kept
    // does not start it afresh.
    Frame();
    EXPECT_EQ(Take(log), "Game.First Board.First Music.Frame Game.Frame Board.Frame");

    // The frame hooks of scene 1 still run before the swap. Four roots result: old Music, new
    // Music, Menu and Hud; Button is a child and does not count.
    SceneManager::Load(0);
    Frame();
    EXPECT_EQ(Take(log),
              "Music.Frame Game.Frame Board.Frame Game.Deactivate Board.Deactivate "
              "Board.Destroy Game.Destroy Music.Create Music.Activate Menu.Create Menu.Activate "
              "Button.Create Button.Activate Hud.Create Hud.Activate");
    EXPECT_EQ(SceneManager::Current().RootCount(), 4) << "the old Music stays, a new one joins";
}

TEST_F(SceneManagerTest, ASingletonReloadedWithItsSceneEndsUpAsTheNewInstance) {
    // Statics outlive a test, so the counters are set back before serials are compared.
    Singleton::instance = nullptr;
    Singleton::createdWhileAnotherLived = 0;
    Singleton::created = 0;
    SceneManager::Register(0, [](Scene& s) { s.CreateObject("Hub")->AddComponent<Singleton>(); });
    SceneManager::LoadNow(0);
    ASSERT_NE(Singleton::instance, nullptr);
    EXPECT_EQ(Singleton::instance->serial, 1);
    SceneManager::Load(0);
    Frame();
    ASSERT_NE(Singleton::instance, nullptr);
    EXPECT_EQ(Singleton::instance->serial, 2);
    EXPECT_EQ(Singleton::createdWhileAnotherLived, 0) << "the old one is destroyed first";
    EXPECT_EQ(SceneManager::Current().FindObjectOfType<Singleton>(), Singleton::instance);
    // The reset runs no hooks, so OnDestroy does not clear the pointer; the next line does it by
    // hand to leave no dangling instance.
    SceneManager::ResetRunState();
    Singleton::instance = nullptr;
}

TEST_F(SceneManagerTest, LoadRequestsForUnknownScenesAreRefusedAndTheLastRequestWins) {
    RegisterScenes();
    SceneManager::LoadNow(0);
    EXPECT_FALSE(SceneManager::Load(7));
    EXPECT_FALSE(SceneManager::LoadNow(7));
    EXPECT_EQ(SceneManager::PendingLoad(), -1);
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 0);

    // Requests are not queued up: the second replaces the first. Had scene 1 won, the index would
    // be 1 and Menu would be gone.
    SceneManager::Load(1);
    SceneManager::Load(0);
    Frame();
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 0);
    EXPECT_NE(SceneManager::Current().FindByPath("Menu"), nullptr);
}

TEST_F(SceneManagerTest, MarkingAChildKeepsItsWholeRoot) {
    RegisterScenes();
    SceneManager::LoadNow(0);
    GameObject* button = SceneManager::Current().FindByPath("Menu/Button");
    SceneManager::DontDestroyOnLoad(button);
    EXPECT_TRUE(button->parent()->dontDestroyOnLoad());
    SceneManager::LoadNow(1);
    // Comparing pointers shows that the same Button survived under its old path, since the builder
    // of scene 1 makes no Menu.
    EXPECT_EQ(SceneManager::Current().FindByPath("Menu/Button"), button);
}

TEST_F(SceneManagerTest, LoadNowInsideAHookWaitsForTheEndOfTheFrame) {
    RegisterScenes();
    SceneManager::LoadNow(0);
    Frame();
    Recorder* hud = SceneManager::Current().FindByPath("Hud")->GetComponent<Recorder>();
    // LoadNow returns true here although the load is only pending; swapping at once would destroy
    // Hud while its own hook is running.
    hud->actions["Frame"] = [](Recorder&) { EXPECT_TRUE(SceneManager::LoadNow(1)); };
    SceneManager::Update();
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 0);
    EXPECT_EQ(SceneManager::PendingLoad(), 1);
    SceneManager::EndOfFrame();
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), 1);
}

TEST_F(SceneManagerTest, EndOfFrameRunsRoutinesThenDestroysThenTheLoad) {
    SceneManager::Register(1, [this](Scene& s) { Make(s, "New"); });
    Recorder* r = Make("R");
    Recorder* x = Make("X");
    // The log and the object are passed as parameters because a coroutine copies those into its
    // frame. Captures would stay in the lambda object, which must then outlive the routine.
    auto body = [](HookLog* hooks, GameObject* doomed) -> Routine {
        co_await platform::EndOfFrame();
        hooks->push_back("routine");
        // Destroy and Load both only make requests here. X goes first, then the load takes down R
        // with the rest of the old scene, so X is not destroyed twice.
        GameObject::Destroy(doomed);
        SceneManager::Load(1);
    };
    r->StartRoutine(body(&log, &x->gameObject()));
    log.clear();
    SceneManager::EndOfFrame();
    EXPECT_EQ(Take(log),
              "routine X.Deactivate X.Destroy R.Deactivate R.Destroy New.Create New.Activate");
}

TEST_F(SceneManagerTest, FocusAndPauseReachActiveComponentsInHierarchyOrder) {
    Recorder* a = Make("A");
    Recorder* a1 = Make("A1", &a->gameObject());
    Make("Off", nullptr, false);
    Make("Disabled")->SetEnabled(false);
    Make("B");
    // Drops the hooks logged during setup, including those from switching Disabled off.
    log.clear();
    SceneManager::BroadcastPause(true);
    EXPECT_EQ(Take(log), "A.Pause:1 A1.Pause:1 B.Pause:1");
    // A switches its child off in the middle of the broadcast. A1 then logs Deactivate but no
    // Focus, so whether an object is active is judged when its turn comes, and B is still reached.
    a->actions["Focus:0"] = [&](Recorder&) { a1->gameObject().SetActive(false); };
    SceneManager::BroadcastFocus(false);
    EXPECT_EQ(Take(log), "A.Focus:0 A1.Deactivate B.Focus:0");
}

TEST_F(SceneManagerTest, ResetDropsEverythingWithoutHooks) {
    RegisterScenes();
    SceneManager::LoadNow(0);
    Recorder* r = Make("Extra");
    // Leaves a routine waiting, and the next lines add an unfinished destroy and a pending load,
    // so the reset has one of each to drop.
    r->StartRoutine([]() -> Routine { co_await platform::NextFrame(); }());
    GameObject::Destroy(&r->gameObject());
    SceneManager::Load(1);
    log.clear();
    SceneManager::ResetRunState();
    EXPECT_EQ(Take(log), "");
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), -1);
    EXPECT_EQ(SceneManager::Current().RootCount(), 0);
    EXPECT_EQ(SceneManager::PendingLoad(), -1);
    EXPECT_FALSE(SceneManager::Load(0)) << "builders are forgotten";
    EXPECT_EQ(platform::RoutineScheduler::Count(), 0u);
    // Runs a whole frame after the reset to show that none of the dropped work turns up late.
    Frame();
    EXPECT_EQ(Take(log), "");
}

}  // namespace

#pragma once

#include <functional>

#include "platform/scene/Scene.h"

namespace platform {

// The current scene, the scenes that can be loaded, and the frame passes
// that drive the component hooks. Static; main thread only.
//
// A frame, as the main loop runs it:
//
//   Time::Advance(dt)
//   SceneManager::Update()       1. OnFirstActive of every component that
//                                   became active since the last Update
//                                   (and of those that these hooks activate)
//                                2. OnFrame of active components, hierarchy
//                                   order (those from step 1 included)
//                                3. routines awaiting NextFrame / Seconds /
//                                   SecondsRealtime that are due
//   ... tweens, main-thread queue ...
//   SceneManager::EndOfFrame()   1. routines awaiting EndOfFrame
//                                2. deferred destroys (GameObject::Destroy)
//                                3. a pending Load
//
// Loading a scene: every root of the old scene not marked
// DontDestroyOnLoad is destroyed (all deactivated, then OnDestroy, then
// freed); the marked roots move, as they are, to the front of the new
// scene's roots; the builder fills the new scene, and none of the objects it
// makes gets a hook yet;
// then, in hierarchy order, each component of an object active in hierarchy
// gets OnCreate and (if enabled) OnActivate, one component after the other.
// OnFirstActive follows at the next Update, so every creation of the scene
// comes before any OnFirstActive.
//
// Before the first load the current scene is an empty live scene with build
// index -1, so objects can be made without a builder.
class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    SceneManager() = delete;

    // Sets (or replaces) the builder of a build index.
    static void Register(int buildIndex, Builder builder);
    // Replaces the current scene at the end of this frame's EndOfFrame; a
    // later Load in the same frame wins. False (and nothing pending) for an
    // index without a builder.
    static bool Load(int buildIndex);
    // Replaces the current scene now (start-up, tests). Called from a hook,
    // a routine or a builder — where freeing the scene would pull objects
    // out from under the running code — it acts as Load.
    static bool LoadNow(int buildIndex);
    // The build index a Load is waiting with, or -1.
    static int PendingLoad();

    // Invalidated by the next load.
    static Scene& Current();
    static int CurrentBuildIndex();

    // Marks the root of `object`'s hierarchy to survive scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    static void Update();
    static void EndOfFrame();
    // OnApplicationFocus / OnApplicationPause of active components, in
    // hierarchy order.
    static void BroadcastFocus(bool hasFocus);
    static void BroadcastPause(bool paused);

    // Tests: frees the current scene and every routine without running any
    // hook, forgets the builders and pending work, and starts again from an
    // empty live scene. Not from inside a hook. Time is reset separately.
    static void ResetRunState();

  private:
    static void Replace(int buildIndex);
    template <class F>
    static void ForEachActive(F&& call);
};

}  // namespace platform

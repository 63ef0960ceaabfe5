#include "platform/scene/SceneManager.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/app/ThreadCheck.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/RoutineScheduler.h"

namespace platform {

namespace {

struct ManagerState {
    std::map<int, SceneManager::Builder> builders;
    std::unique_ptr<Scene> current;
    std::optional<int> pendingLoad;
};

// Never destroyed: the objects of the last scene are never freed at exit,
// so no hook or destructor runs against half-destroyed engine state.
ManagerState& S() {
    static ManagerState* state = new ManagerState();
    return *state;
}

}  // namespace

void SceneManager::Register(int buildIndex, Builder builder) {
    S().builders[buildIndex] = std::move(builder);
}

bool SceneManager::Load(int buildIndex) {
    if (!S().builders.contains(buildIndex)) return false;
    S().pendingLoad = buildIndex;
    return true;
}

bool SceneManager::LoadNow(int buildIndex) {
    FRETLINE_ASSERT_MAIN_THREAD();
    if (!S().builders.contains(buildIndex)) return false;
    if (Lifecycle::InHook()) return Load(buildIndex);
    S().pendingLoad.reset();
    Replace(buildIndex);
    return true;
}

int SceneManager::PendingLoad() {
    return S().pendingLoad.value_or(-1);
}

Scene& SceneManager::Current() {
    auto& current = S().current;
    if (!current) {
        current = std::make_unique<Scene>(-1);
        current->_live = true;
    }
    return *current;
}

int SceneManager::CurrentBuildIndex() {
    return Current().BuildIndex();
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (object) object->Root()._dontDestroyOnLoad = true;
}

template <class F>
void SceneManager::ForEachActive(F&& call) {
    // A snapshot: nothing is freed during a pass, and each component is
    // checked when reached, so hooks may change anything meanwhile.
    std::vector<Component*> components;
    for (GameObject* root : Current().Roots()) Lifecycle::CollectComponents(*root, components);
    for (Component* component : components) {
        if (!component->_active) continue;
        Lifecycle::HookScope scope;
        call(*component);
    }
}

void SceneManager::Update() {
    FRETLINE_ASSERT_MAIN_THREAD();
    RoutineScheduler::BeginFrame();
    Lifecycle::RunFirstActive();
    ForEachActive([](Component& component) {
        // Activated during this pass: it starts next frame, after its
        // OnFirstActive.
        if (component._firstActiveDone) component.OnFrame();
    });
    RoutineScheduler::ResumeFrameWaits();
}

void SceneManager::EndOfFrame() {
    FRETLINE_ASSERT_MAIN_THREAD();
    RoutineScheduler::ResumeEndOfFrameWaits();
    Lifecycle::RunDestroys();
    if (auto index = std::exchange(S().pendingLoad, std::nullopt)) Replace(*index);
}

void SceneManager::BroadcastFocus(bool hasFocus) {
    ForEachActive([hasFocus](Component& component) { component.OnApplicationFocus(hasFocus); });
}

void SceneManager::BroadcastPause(bool paused) {
    ForEachActive([paused](Component& component) { component.OnApplicationPause(paused); });
}

void SceneManager::ResetRunState() {
    S().current.reset();
    S().pendingLoad.reset();
    S().builders.clear();
    RoutineScheduler::Clear();
    Lifecycle::Clear();
}

void SceneManager::Replace(int buildIndex) {
    // A copy: the builder may register builders itself.
    const Builder builder = S().builders.at(buildIndex);

    Scene& old = Current();
    // From here on nothing new in the old scene is created.
    old._live = false;
    for (GameObject* root : old.Roots()) {
        if (!root->_dontDestroyOnLoad) Lifecycle::RequestDestroy(*root);
    }
    Lifecycle::RunDestroys();

    auto next = std::make_unique<Scene>(buildIndex);
    for (auto& root : old._roots) {
        if (!root->_dontDestroyOnLoad) continue;
        root->SetSceneRecursive(*next);
        next->_roots.push_back(std::move(root));
    }
    std::erase_if(old._roots, [](const auto& root) { return !root; });
    // Whatever the teardown hooks made in the old scene was never created;
    // it goes without hooks.
    std::exchange(S().current, std::move(next)).reset();

    Scene& scene = *S().current;
    {
        Lifecycle::HookScope scope;
        builder(scene);
    }
    scene._live = true;
    for (GameObject* root : scene.Roots()) Lifecycle::RefreshTree(*root);
}

}  // namespace platform

#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"

namespace scenetest {

using HookLog = std::vector<std::string>;

// Logs each of its hooks as "<id>.<Hook>" (Focus and Pause with ":0"/":1"),
// then runs the action set for that hook, if any.
class Recorder : public platform::Component {
  public:
    using Action = std::function<void(Recorder&)>;

    Recorder(HookLog* log, std::string id) : _log(log), _id(std::move(id)) {}

    const std::string& id() const { return _id; }
    // Hook name ("Create", "First", "Activate", "Deactivate", "Frame",
    // "Destroy") -> what to do after logging it.
    std::map<std::string, Action> actions;

  protected:
    void OnCreate() override { Hook("Create"); }
    void OnFirstActive() override { Hook("First"); }
    void OnActivate() override { Hook("Activate"); }
    void OnDeactivate() override { Hook("Deactivate"); }
    void OnFrame() override { Hook("Frame"); }
    void OnApplicationFocus(bool hasFocus) override { Hook(hasFocus ? "Focus:1" : "Focus:0"); }
    void OnApplicationPause(bool paused) override { Hook(paused ? "Pause:1" : "Pause:0"); }
    void OnDestroy() override { Hook("Destroy"); }

  private:
    void Hook(const std::string& name) {
        _log->push_back(_id + "." + name);
        const auto it = actions.find(name);
        if (it == actions.end()) return;
        // A copy: the action may erase itself.
        const Action action = it->second;
        action(*this);
    }

    HookLog* _log;
    std::string _id;
};

// The log as one space-separated line, emptied.
inline std::string Take(HookLog& log) {
    std::string line;
    for (const auto& entry : log) {
        if (!line.empty()) line += ' ';
        line += entry;
    }
    log.clear();
    return line;
}

// Every test starts and ends with a clean engine and clock.
class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SceneManager::ResetRunState();
        platform::Time::ResetRunState();
    }
    void TearDown() override {
        platform::SceneManager::ResetRunState();
        platform::Time::ResetRunState();
    }

    // One whole frame of `seconds`.
    static void Frame(float seconds = 1.0f / 60.0f) {
        platform::Time::Advance(seconds);
        platform::SceneManager::Update();
        platform::SceneManager::EndOfFrame();
    }

    // An object under `parent` (nullptr: a root of the current scene) with
    // one recorder whose id is the object's name.
    Recorder* Make(const std::string& name, platform::GameObject* parent = nullptr,
                   bool active = true) {
        return Make(platform::SceneManager::Current(), name, parent, active);
    }
    Recorder* Make(platform::Scene& scene, const std::string& name,
                   platform::GameObject* parent = nullptr, bool active = true) {
        platform::GameObject* object = scene.CreateObject(name, parent);
        object->SetActive(active);
        return object->AddComponent<Recorder>(&log, name);
    }

    HookLog log;
};

}  // namespace scenetest

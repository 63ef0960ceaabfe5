// A fresh engine and game state for the shell's tests, with a frame loop
// whose input step can press the back key.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "hub/Play.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "scenes/RunState.h"

namespace shelltest {

using GM = Guitar::GameManager;

class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override { scenes::ResetRunState(); }
    void TearDown() override { scenes::ResetRunState(); }

    static platform::Scene& Scene() { return platform::SceneManager::Current(); }

    static platform::GameObject* Object(const std::string& name,
                                        platform::GameObject* parent = nullptr) {
        return Scene().CreateObject(name, parent);
    }

    // An object with a rect transform and a canvas group.
    static platform::CanvasGroup* Group(const std::string& name,
                                        platform::GameObject* parent = nullptr) {
        platform::GameObject* object = Object(name, parent);
        object->AddComponent<platform::RectTransform>();
        return object->AddComponent<platform::CanvasGroup>();
    }

    // Runs frames of 1/60 s for `seconds` (at least one).
    void Run(float seconds) {
        const int frames = std::max(1, static_cast<int>(seconds * 60.0f + 0.5f));
        for (int i = 0; i < frames; ++i) Frame();
    }

    void Frame(float seconds = 1.0f / 60.0f) { loop.Frame(seconds); }

    // The back key goes down in one frame and up in the next.
    void PressBack() {
        _backDown = true;
        Frame();
        _backUp = true;
        Frame();
    }

    platform::MainLoop loop{platform::MainLoop::Hooks{[this] {
        platform::EventSystem::BeginFrame();
        if (_backDown) platform::EventSystem::BackKey(true);
        if (_backUp) platform::EventSystem::BackKey(false);
        _backDown = _backUp = false;
    }}};

  private:
    bool _backDown = false;
    bool _backUp = false;
};

}  // namespace shelltest

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

// A fresh scene with a canvas (1280 × 720 pixels unless resized) and an
// event system.
class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SceneManager::ResetRunState();
        platform::Time::ResetRunState();
        platform::TweenManager::ResetRunState();
        platform::Canvas::ResetRunState();
        platform::EventSystem::ResetRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        canvasObject = scene.CreateObject("Canvas");
        canvasObject->AddComponent<platform::RectTransform>();
        canvas = canvasObject->AddComponent<platform::Canvas>();
        eventSystem = scene.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
    }

    void TearDown() override {
        platform::SceneManager::ResetRunState();
        platform::Canvas::ResetRunState();
    }

    static platform::GameObject* Object(const std::string& name, platform::GameObject* parent) {
        return platform::SceneManager::Current().CreateObject(name, parent);
    }

    // An object with a rect: anchors, pivot, anchored position, size delta.
    static platform::RectTransform* Rect(const std::string& name, platform::GameObject* parent,
                                         platform::Vec2 anchorMin, platform::Vec2 anchorMax,
                                         platform::Vec2 pivot, platform::Vec2 position,
                                         platform::Vec2 sizeDelta) {
        auto* rt = Object(name, parent)->AddComponent<platform::RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(position);
        return rt;
    }

    // An Image covering the canvas box with lower-left corner `min` and size
    // `size` (canvas units).
    static platform::Image* Box(const std::string& name, platform::GameObject* parent,
                                platform::Vec2 min, platform::Vec2 size) {
        platform::RectTransform* rt = Rect(name, parent, {0, 0}, {0, 0}, {0, 0}, min, size);
        return rt->gameObject().AddComponent<platform::Image>();
    }

    // Screen pixels of a canvas point (y up → y down) at the current scale.
    static platform::Vec2 Screen(platform::Vec2 canvasPoint) {
        const float s = platform::Canvas::ScaleFactor();
        return {canvasPoint.x * s,
                static_cast<float>(platform::Canvas::ScreenHeight()) - canvasPoint.y * s};
    }

    platform::GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::EventSystem* eventSystem = nullptr;
};

}  // namespace uitest

// A play screen for the tests of the strings and the chords mode: a canvas
// and an event system, and a Strings object (vertical layout group) with six
// string views, 1040 × 80 each, stacked from the top of a 560-high area that
// starts at canvas y 80. The views are the children of Strings from the
// highest string (idx 5) at the top down to the lowest (idx 0), as a player
// holding the phone sees them; Strings::strings() lists them by idx. Each
// view's picture is a child image that takes no pointer.
//
// Frames run as the main loop runs them; fingers and the mouse go through
// the event system's entry points in screen pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/Chords.h"
#include "game/GameManager.h"
#include "game/String.h"
#include "game/Strings.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/RunState.h"

namespace gametest {

class StringsRig : public ::testing::Test {
  protected:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr float VIEW_WIDTH = 1040.0f;
    static constexpr float VIEW_HEIGHT = 80.0f;
    // The top of the strings' area, in screen pixels (y down).
    static constexpr float AREA_TOP = 80.0f;

    void SetUp() override {
        scenes::ResetRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        canvasObject = scene.CreateObject("Canvas");
        canvasObject->AddComponent<platform::RectTransform>();
        canvasObject->AddComponent<platform::Canvas>();
        scene.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();

        stringsObject = scene.CreateObject("Strings", canvasObject);
        stringsObject->SetActive(false);
        auto* area = stringsObject->AddComponent<platform::RectTransform>();
        area->SetAnchors({0, 0}, {0, 0});
        area->SetPivot({0, 0});
        area->SetSizeDelta({VIEW_WIDTH, 560.0f});
        area->SetAnchoredPosition({0, 720.0f - AREA_TOP - 560.0f});
        group = stringsObject->AddComponent<platform::VerticalLayoutGroup>();
        group->childForceExpandHeight = false;
        for (int idx = 5; idx >= 0; --idx) {
            platform::GameObject* viewObject =
                scene.CreateObject("String" + std::to_string(idx), stringsObject);
            auto* rt = viewObject->AddComponent<platform::RectTransform>();
            rt->SetSizeDelta({VIEW_WIDTH, VIEW_HEIGHT});
            viewObject->AddComponent<platform::Image>()->color = {1, 1, 1, 0};
            platform::GameObject* picture = scene.CreateObject("Picture", viewObject);
            picture->AddComponent<platform::RectTransform>()->SetSizeDelta({VIEW_WIDTH, 8.0f});
            auto* image = picture->AddComponent<platform::Image>();
            image->raycastTarget = false;
            auto* view = viewObject->AddComponent<GStrings::String>();
            view->idx = idx;
            view->image = image;
            views[static_cast<std::size_t>(idx)] = view;
        }
        strings = stringsObject->AddComponent<Guitar::Strings>(
            std::vector<GStrings::String*>(views.begin(), views.end()));
    }

    void TearDown() override { scenes::ResetRunState(); }

    // Shows the strings and runs the frame that starts the views and
    // measures their places.
    void Show() {
        stringsObject->SetActive(true);
        Frame();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) loop.Frame(FRAME);
    }
    void Seconds(float seconds) {
        for (float t = 0.0f; t < seconds; t += FRAME) Frame();
    }

    // The screen point at the vertical middle of where a view with this
    // many views above it lies (six-string spacing).
    static platform::Vec2 Row(int fromTop, float x = 500.0f) {
        return {x, AREA_TOP +
                       static_cast<float>(fromTop) * (VIEW_HEIGHT + Guitar::Strings::SPACING) +
                       VIEW_HEIGHT / 2};
    }

    // A pointer sliding in a straight line in `steps` moves, pressed first
    // (the mouse too) and lifted at the end.
    // A chord button on `panel` as the game screen lays one out: a button
    // with a "ChordText" label child showing `label`.
    static platform::Button* ChordButton(platform::GameObject* panel, const std::string& label) {
        platform::Scene& scene = platform::SceneManager::Current();
        platform::GameObject* object = scene.CreateObject("Button" + label, panel);
        object->AddComponent<platform::RectTransform>();
        object->AddComponent<platform::Image>();
        auto* button = object->AddComponent<platform::Button>();
        platform::GameObject* text = scene.CreateObject(Guitar::Chords::CHORD_TEXT, object);
        text->AddComponent<platform::RectTransform>();
        text->AddComponent<platform::Text>()->text = label;
        return button;
    }

    static void Slide(int pointer, platform::Vec2 from, platform::Vec2 to, int steps = 60) {
        platform::EventSystem::PointerDown(pointer, from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            platform::EventSystem::PointerMove(
                pointer, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        }
        platform::EventSystem::PointerUp(pointer, to);
    }

    platform::MainLoop loop;
    platform::GameObject* canvasObject = nullptr;
    platform::GameObject* stringsObject = nullptr;
    platform::VerticalLayoutGroup* group = nullptr;
    Guitar::Strings* strings = nullptr;
    // By idx.
    std::array<GStrings::String*, 6> views{};
};

}  // namespace gametest

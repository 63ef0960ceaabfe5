// The countdown of the play screen for the play-along tests: its view with
// the count's label and, beside it, the hint's own view, under the rig's
// canvas. Built on the strings' rig, so frames run the tweens and timers as
// the main loop does; the scene starts on the play screen.
#pragma once

#include <string>
#include <vector>

#include "game/StringsRig.h"
#include "platform/app/Application.h"
#include "playalong/Downcounter.h"

namespace playtest {

inline constexpr const char* HINT_EN = "keep it sounding";
inline constexpr const char* HINT_RU = "не давайте затихнуть";

struct Countdown {
    platform::GameObject* view = nullptr;
    platform::GameObject* hint = nullptr;
    platform::Text* count = nullptr;
    platform::Text* tutorial = nullptr;
    playalong::Downcounter* counter = nullptr;

    // Built active, as the scene builds it: the creation switches both views
    // off.
    explicit Countdown(platform::GameObject* parent) {
        platform::Scene& scene = platform::SceneManager::Current();
        // The hint's view holds its plate; the label is its child.
        hint = scene.CreateObject("Hint", parent);
        hint->AddComponent<platform::Image>();
        tutorial = scene.CreateObject("Label", hint)->AddComponent<platform::Text>();
        view = scene.CreateObject("Countdown", parent);
        view->SetActive(false);
        count = scene.CreateObject("Text", view)->AddComponent<platform::Text>();
        counter = view->AddComponent<playalong::Downcounter>();
        counter->text = count;
        counter->tutorial = tutorial;
        counter->tutorialView = hint;
        counter->en = HINT_EN;
        counter->ru = HINT_RU;
        view->SetActive(true);
    }

    bool HintShown() const { return tutorial->gameObject().activeInHierarchy(); }
};

}  // namespace playtest

// The confirm popup of a rewarded unlock, on the popups' canvas above the
// effects panel: the built-in "video" question, OK and close. Inactive until
// a locked thing is tapped; it comes and goes through the popup fader.
//
//   Popups/ConfirmPopup               RxPopup (GameManager.rxPopup), y 0–660
//   Popups/ConfirmPopup/Dimmer        the shade over the game; takes the touches
//   Popups/ConfirmPopup/Panel         the panel                 x 360–920, y 170–470
//   Popups/ConfirmPopup/Panel/Question  the question
//   Popups/ConfirmPopup/Panel/Close   → RxPopup.Close            64 × 64
//   Popups/ConfirmPopup/Panel/OK      → RxPopup.OK               200 × 72
#include "catalog/RxPopup.h"
#include "localization/LanguageController.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"

namespace scenes {

using namespace platform;

namespace {

constexpr float PANEL_X = 360, PANEL_Y = 170, PANEL_W = 560, PANEL_H = 300;
constexpr float OK_W = 200, OK_H = 72;

}  // namespace

void BuildConfirmPopup(GameParts& parts) {
    Scene& scene = parts.scene;
    GameObject* confirm = Place(scene, "ConfirmPopup", parts.popups, 0, 0, 1280, BANNER_TOP);
    confirm->AddComponent<CanvasGroup>();
    auto* popup = confirm->AddComponent<catalog::RxPopup>();
    parts.confirm = popup;

    // The shade keeps touches from the screen below while the popup shows.
    AddImage(Fill(scene, "Dimmer", confirm), "", {}, Color{0.0f, 0.0f, 0.0f, 0.35f});

    GameObject* panel = Place(scene, "Panel", confirm, PANEL_X, PANEL_Y, PANEL_W, PANEL_H);
    // Each time the popup opens the panel drops into place, taking touches as it goes.
    SlideIn(panel, nullptr, {0, -PANEL_DROP}, PANEL_DROP_SECONDS);
    AddImage(panel, "images/ui/popup", {40, 40, 40, 40});

    GameObject* question = Place(scene, "Question", panel, 48, 56, PANEL_W - 96, 120);
    AddText(question, localization::LanguageController::GetString("video"), {.size = 30});

    GameObject* close = Place(scene, "Close", panel, PANEL_W - 64 - 16, 16, 64, 64);
    AddButton(close, AddImage(close, "images/ui/icon-close"), [popup] { popup->Close(); });

    GameObject* ok =
        Place(scene, "OK", panel, (PANEL_W - OK_W) / 2, PANEL_H - OK_H - 32, OK_W, OK_H);
    AddButton(ok, AddImage(ok, "images/ui/button", {24, 24, 24, 24}), [popup] { popup->OK(); });
    AddLabel(ok, "OK", {.size = 30, .bold = true});

    confirm->SetActive(false);
}

}  // namespace scenes

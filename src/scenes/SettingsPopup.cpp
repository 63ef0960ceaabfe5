// The settings popup on the popups' canvas, opened from the menu. It comes
// and goes through the popup fader, over the blurred menu. What it changes
// is stored at once (catalog::Settings).
//
//   Popups/Settings                         the popup (UI.settingsPopup), y 0–660
//   Popups/Settings/Dimmer                  the shade over the menu; a tap closes it
//   Popups/Settings/Panel                   the panel          x 340–940, y 170–490
//   Popups/Settings/Panel/Close             closes the popup   64 × 64
//   Popups/Settings/Panel/LeftHanded        "Left-handed" and its switch
//   Popups/Settings/Panel/LeftHanded/Switch ON / OFF: lays the strings out for a
//                                           left hand (the lowest at the bottom)
//   Popups/Settings/Panel/Rows/UiVolume     the interface volume slider, 0 … 1
#include "catalog/Settings.h"
#include "localization/LocalizeText.h"
#include "platform/app/Application.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"
#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;

constexpr float PANEL_X = 340, PANEL_Y = 170, PANEL_W = 600, PANEL_H = 320;
constexpr float ROW_X = (PANEL_W - ROW_W) / 2;
constexpr float SWITCH_X = 190, SWITCH_W = 180;

const char* SwitchText(bool on) {
    const bool russian = Application::SystemLanguage() == Application::Language::Russian;
    if (russian) return on ? "ВКЛ" : "ВЫКЛ";
    return on ? "ON" : "OFF";
}

// Shows the stored settings each time the popup opens (they are read from
// the store after the scene is built).
class SettingsView : public Component {
  public:
    Text* switchText = nullptr;
    Slider* volume = nullptr;

  protected:
    void OnActivate() override {
        if (switchText) switchText->text = SwitchText(catalog::Settings::leftHanded.Value());
        if (volume) volume->SetValueWithoutNotify(catalog::Settings::uiVolume.Value());
    }
};

}  // namespace

void BuildSettingsPopup(GameParts& parts) {
    Scene& scene = parts.scene;
    GameObject* popup = Place(scene, "Settings", parts.popups, 0, 0, 1280, BANNER_TOP);
    auto* group = popup->AddComponent<CanvasGroup>();
    parts.settings = group;
    parts.ui->settingsPopup = popup;

    GameObject* panel =
        ClosablePanel(parts, group, {PANEL_X, PANEL_Y, PANEL_W, PANEL_H}, "SETTINGS", "НАСТРОЙКИ");
    auto* view = popup->AddComponent<SettingsView>();

    GameObject* leftHanded = Place(scene, "LeftHanded", panel, ROW_X, 120, ROW_W, ROW_H);
    GameObject* label = Place(scene, "Label", leftHanded, 0, 0, SWITCH_X, ROW_H);
    AddText(label, "Left-handed", {.size = 26, .alignment = TextAnchor::MiddleLeft, .wrap = false});
    label->AddComponent<localization::LocalizeText>()->ru = "Для левши";
    GameObject* toggle = Place(scene, "Switch", leftHanded, SWITCH_X, 0, SWITCH_W, ROW_H);
    view->switchText = AddLabel(toggle, SwitchText(false), {.size = 24, .bold = true});
    AddButton(toggle, AddImage(toggle, "images/ui/button-dark", {24, 24, 24, 24}), [view] {
        const bool on = !catalog::Settings::leftHanded.Value();
        catalog::Settings::SetLeftHanded(on);
        view->switchText->text = SwitchText(on);
    });

    GameObject* rows = Place(scene, "Rows", panel, ROW_X, 210, ROW_W, ROW_H);
    view->volume = AddSliderRow(
        scene, rows,
        {"UiVolume", "Interface", "Интерфейс", 0.0f, 1.0f, catalog::Settings::uiVolume.Value()},
        [](float v) { catalog::Settings::SetUiVolume(v); });

    popup->SetActive(false);
}

}  // namespace scenes

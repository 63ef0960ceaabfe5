// The settings popup on the popups' canvas, opened from the menu. It comes
// and goes through the popup fader, over the blurred menu. What it changes
// is stored at once (catalog::Settings).
//
//   Popups/Settings                         the popup (UI.settingsPopup), y 0–660
//   Popups/Settings/Dimmer                  the shade over the menu; a tap closes it
//   Popups/Settings/Panel                   the panel          x 340–940, y 150–510
//   Popups/Settings/Panel/Close             closes the popup   64 × 64
//   Popups/Settings/Panel/LeftHanded        "Left-handed" and its switch
//   Popups/Settings/Panel/LeftHanded/Switch ON / OFF: lays the strings out for a
//                                           left hand (the lowest at the bottom)
//   Popups/Settings/Panel/NoteNames         "Note names" and its switch
//   Popups/Settings/Panel/NoteNames/Switch  ON / OFF: the dots show their notes' names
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

constexpr float PANEL_X = 340, PANEL_Y = 150, PANEL_W = 600, PANEL_H = 360;
constexpr float ROW_X = (PANEL_W - ROW_W) / 2;
constexpr float SWITCH_X = 190, SWITCH_W = 180;

const char* SwitchText(bool on) {
    const bool russian = Application::SystemLanguage() == Application::Language::Russian;
    if (russian) return on ? "ВКЛ" : "ВЫКЛ";
    return on ? "ON" : "OFF";
}

// A switch's caption and the setting it shows.
struct Switch {
    Text* text = nullptr;
    const ObservableValue<bool>* setting = nullptr;
    void Show() const {
        if (text && setting) text->text = SwitchText(setting->Value());
    }
};

// Shows the stored settings each time the popup opens (they are read from
// the store after the scene is built).
class SettingsView : public Component {
  public:
    Switch leftHanded;
    Switch noteNames;
    Slider* volume = nullptr;

  protected:
    void OnActivate() override {
        leftHanded.Show();
        noteNames.Show();
        if (volume) volume->SetValueWithoutNotify(catalog::Settings::uiVolume.Value());
    }
};

// A row `name` at `y` in the panel: the label on the left and an ON / OFF
// button that flips `setting` through `set`.
Switch AddSwitchRow(Scene& scene, GameObject* panel, const char* name, float y, const char* label,
                    const char* labelRu, const ObservableValue<bool>& setting, void (*set)(bool)) {
    GameObject* row = Place(scene, name, panel, ROW_X, y, ROW_W, ROW_H);
    GameObject* caption = Place(scene, "Label", row, 0, 0, SWITCH_X, ROW_H);
    AddText(caption, label, {.size = 26, .alignment = TextAnchor::MiddleLeft, .wrap = false});
    caption->AddComponent<localization::LocalizeText>()->ru = labelRu;
    GameObject* toggle = Place(scene, "Switch", row, SWITCH_X, 0, SWITCH_W, ROW_H);
    const Switch shown{AddLabel(toggle, SwitchText(false), {.size = 24, .bold = true}), &setting};
    AddButton(toggle, AddImage(toggle, "images/ui/button-dark", {24, 24, 24, 24}),
              [shown, &setting, set] {
                  set(!setting.Value());
                  shown.Show();
              });
    return shown;
}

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

    view->leftHanded =
        AddSwitchRow(scene, panel, "LeftHanded", 110, "Left-handed", "Для левши",
                     catalog::Settings::leftHanded, catalog::Settings::SetLeftHanded);
    view->noteNames = AddSwitchRow(scene, panel, "NoteNames", 180, "Note names", "Названия нот",
                                   catalog::Settings::noteNames, catalog::Settings::SetNoteNames);

    GameObject* rows = Place(scene, "Rows", panel, ROW_X, 250, ROW_W, ROW_H);
    view->volume = AddSliderRow(
        scene, rows,
        {"UiVolume", "Interface", "Интерфейс", 0.0f, 1.0f, catalog::Settings::uiVolume.Value()},
        [](float v) { catalog::Settings::SetUiVolume(v); });

    popup->SetActive(false);
}

}  // namespace scenes

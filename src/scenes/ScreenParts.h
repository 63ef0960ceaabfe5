// What the screen builders of the game scene hand each other while the scene
// is built: the canvases and the components that other screens refer to.
// Internal to src/scenes/. main thread
#pragma once

#include <functional>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace platform {
class CanvasGroup;
class Image;
class Slider;
}  // namespace platform

namespace ui {
class UI;
class PopupManager;
}  // namespace ui

namespace catalog {
class RxPopup;
}

namespace scenes {

struct GameParts {
    platform::Scene& scene;

    // The screens' canvas ("Canvas"), the popups' canvas ("Popups") above
    // it, and the overlay canvas ("Overlay") above both.
    platform::GameObject* screens = nullptr;
    platform::GameObject* popups = nullptr;
    platform::GameObject* overlay = nullptr;

    ui::UI* ui = nullptr;
    ui::PopupManager* popupManager = nullptr;

    // Set by the game screen.
    platform::Image* background = nullptr;
    // Set by the effects popup.
    platform::CanvasGroup* effects = nullptr;
    // Set by the track list's popup.
    platform::CanvasGroup* tracklist = nullptr;
    // Set by the confirm popup.
    catalog::RxPopup* confirm = nullptr;
    // Set by the share chooser.
    platform::CanvasGroup* share = nullptr;
    // Set by the settings popup.
    platform::CanvasGroup* settings = nullptr;
};

// A popup's shade (a tap closes the popup), its panel at `rect` with the
// title (`titleRu` on a Russian system) and the close button, on `popup`'s
// object; returns the panel ("Panel").
struct PanelRect {
    float x, y, w, h;
};
platform::GameObject* ClosablePanel(GameParts& parts, platform::CanvasGroup* popup, PanelRect rect,
                                    const char* title, const char* titleRu);

// A popup's row of a label (`labelRu` on a Russian system) and a slider
// from `min` to `max` starting at `value`, ROW_W × ROW_H, as one object
// named `name` under `rows`: hiding the slider hides its label too.
struct SliderRow {
    const char* name;
    const char* label;
    const char* labelRu;
    float min;
    float max;
    float value;
};
inline constexpr float ROW_W = 520, ROW_H = 56;
platform::Slider* AddSliderRow(platform::Scene& scene, platform::GameObject* rows,
                               const SliderRow& row, std::function<void(float)> action);

// Each builds its part of the scene and fills in its fields of `parts`, in
// this order.
void BuildEffectsPopup(GameParts& parts);
void BuildTracklistPopup(GameParts& parts);
void BuildConfirmPopup(GameParts& parts);
void BuildSharePopup(GameParts& parts);
void BuildSettingsPopup(GameParts& parts);
void BuildMenu(GameParts& parts);
void BuildChoose(GameParts& parts);
void BuildGameScreen(GameParts& parts);

}  // namespace scenes

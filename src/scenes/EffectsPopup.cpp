// The effects panel (pitch, reverb and tempo sliders) on the popups' canvas.
// It comes and goes through the popup fader, over the blurred screens.
//
//   Popups                          the canvas (sortOrder POPUP_SORT_ORDER), with
//                                   FX and PitchCorrector
//   Popups/Effects                  the effects popup (UI.fxPopup), y 0–660
//   Popups/Effects/Dimmer           the shade over the game; a tap closes the popup
//   Popups/Effects/Panel            the panel                  x 340–940, y 130–530
//   Popups/Effects/Panel/Close      closes the popup           64 × 64
//   Popups/Effects/Panel/Sliders    the sliders the mode shows, stacked and
//                                   centred in y 230–510
//   …/Sliders/Pitch                 the pitch slider (FX.pitch)    −0.25 … +0.25
//   …/Sliders/Reverb                the reverb slider (FX.reverb)  0 … 4 s
//   …/Sliders/Tempo                 the tempo slider (FX._tempo)   −0.5 … +0.5
//
// A slider's track runs from x 570 to 880; with two sliders (the Chords
// mode) their middles are at y 326 and 414, with one (Song) at 370, with
// three (Melody) at 282, 370 and 458.
#include "localization/LocalizeText.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"
#include "ui/FX.h"
#include "ui/PitchCorrector.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace scenes {

namespace {

using namespace platform;

constexpr float PANEL_X = 340, PANEL_Y = 130, PANEL_W = 600, PANEL_H = 400;
constexpr float ROW_GAP = 32;
constexpr float SLIDERS_Y = 100, SLIDERS_H = 280;
constexpr float LABEL_W = 170;
constexpr float TRACK_X = 190, TRACK_W = 310, TRACK_H = 24;
constexpr float KNOB = 48;

}  // namespace

Slider* AddSliderRow(Scene& scene, GameObject* sliders, const SliderRow& row,
                     std::function<void(float)> action) {
    GameObject* object = Place(scene, row.name, sliders, 0, 0, ROW_W, ROW_H);

    GameObject* label = Place(scene, "Label", object, 0, 0, LABEL_W, ROW_H);
    AddText(label, row.label, {.size = 26, .alignment = TextAnchor::MiddleLeft, .wrap = false});
    label->AddComponent<localization::LocalizeText>()->ru = row.labelRu;

    // The whole height of the row takes touches along the track.
    AddImage(Place(scene, "Hit", object, TRACK_X, 0, TRACK_W, ROW_H), "", {}, CLEAR);
    const float trackY = (ROW_H - TRACK_H) / 2;
    AddImage(Place(scene, "Track", object, TRACK_X, trackY, TRACK_W, TRACK_H),
             "images/ui/slider-track", {12, 12, 12, 12})
        ->raycastTarget = false;

    GameObject* fillArea = Place(scene, "FillArea", object, TRACK_X, trackY, TRACK_W, TRACK_H);
    GameObject* fill = Fill(scene, "Fill", fillArea);
    AddImage(fill, "images/ui/slider-fill", {12, 12, 12, 12})->raycastTarget = false;

    GameObject* handleArea = Place(scene, "HandleArea", object, TRACK_X, trackY, TRACK_W, TRACK_H);
    GameObject* handle = Fill(scene, "Handle", handleArea);
    auto* handleRect = handle->GetComponent<RectTransform>();
    // The slider keeps the handle's anchors at the value across and
    // stretched along y; the knob is KNOB square about that point.
    handleRect->SetSizeDelta({KNOB, KNOB - TRACK_H});
    Image* knob = AddImage(handle, "images/ui/slider-knob");

    auto* slider = object->AddComponent<Slider>();
    slider->targetGraphic = knob;
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = handleRect;
    slider->SetMinValue(row.min);
    slider->SetMaxValue(row.max);
    slider->SetValueWithoutNotify(row.value);
    slider->onValueChanged.AddConfigured(std::move(action));
    return slider;
}

GameObject* ClosablePanel(GameParts& parts, CanvasGroup* popup, PanelRect rect, const char* title,
                          const char* titleRu) {
    Scene& scene = parts.scene;
    GameObject* object = &popup->gameObject();
    ui::PopupManager* popupManager = parts.popupManager;
    GameObject* dimmer = Fill(scene, "Dimmer", object);
    AddButton(dimmer, AddImage(dimmer, "", {}, Color{0.0f, 0.0f, 0.0f, 0.35f}),
              [popupManager, popup] { popupManager->Hide(popup); });

    GameObject* panel = Place(scene, "Panel", object, rect.x, rect.y, rect.w, rect.h);
    // Each time the popup opens the panel drops into place, taking touches as it goes.
    SlideIn(panel, nullptr, {0, -PANEL_DROP}, PANEL_DROP_SECONDS);
    AddImage(panel, "images/ui/popup", {40, 40, 40, 40});

    GameObject* label = Place(scene, "Title", panel, 40, 24, rect.w - 160, 64);
    AddText(label, title, {.size = 36, .bold = true, .alignment = TextAnchor::MiddleLeft});
    label->AddComponent<localization::LocalizeText>()->ru = titleRu;

    GameObject* close = Place(scene, "Close", panel, rect.w - 64 - 24, 24, 64, 64);
    AddButton(close, AddImage(close, "images/ui/icon-close"),
              [popupManager, popup] { popupManager->Hide(popup); });
    return panel;
}

void BuildEffectsPopup(GameParts& parts) {
    Scene& scene = parts.scene;
    GameObject* popups = parts.popups;

    // ---- the effects popup ----
    GameObject* effects = Place(scene, "Effects", popups, 0, 0, 1280, BANNER_TOP);
    auto* group = effects->AddComponent<CanvasGroup>();
    parts.effects = group;
    parts.ui->fxPopup = effects;

    GameObject* panel =
        ClosablePanel(parts, group, {PANEL_X, PANEL_Y, PANEL_W, PANEL_H}, "EFFECTS", "ЭФФЕКТЫ");

    // FX, the pitch correction and the blur sit on the always active canvas
    // object, so they follow the mode and the screens while the popup is shut.
    auto* fx = popups->AddComponent<ui::FX>();
    popups->AddComponent<ui::PitchCorrector>();

    // The mode hides the sliders it has no use for; the others close up.
    GameObject* sliders =
        Place(scene, "Sliders", panel, (PANEL_W - ROW_W) / 2, SLIDERS_Y, ROW_W, SLIDERS_H);
    auto* stack = sliders->AddComponent<VerticalLayoutGroup>();
    stack->spacing = ROW_GAP;
    stack->childAlignment = TextAnchor::MiddleCenter;
    stack->childControlHeight = false;
    stack->childForceExpandHeight = false;

    fx->pitch = AddSliderRow(scene, sliders,
                             {"Pitch", "Pitch", "Тон", ui::FX::PITCH_MIN, ui::FX::PITCH_MAX, 0.0f},
                             [fx](float v) { fx->Pitch(v); });
    fx->reverb =
        AddSliderRow(scene, sliders,
                     {"Reverb", "Reverb", "Реверб", ui::FX::REVERB_MIN, ui::FX::REVERB_MAX, 0.0f},
                     [fx](float v) { fx->Reverb(v); });
    fx->_tempo = AddSliderRow(
        scene, sliders, {"Tempo", "Tempo", "Темп", ui::FX::TEMPO_MIN, ui::FX::TEMPO_MAX, 0.0f},
        [fx](float v) { fx->Tempo(v); });

    effects->SetActive(false);
}

}  // namespace scenes

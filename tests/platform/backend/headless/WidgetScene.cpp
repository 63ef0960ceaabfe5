/*
 * Builds a fixed scene of widgets in code and registers it as build index 0. Registering hands
 * over the builder, which fills the scene it is given: first the event system and the canvas, then
 * the widgets, placed by a helper that takes rectangles measured from the top left. The button's
 * click handler keeps its own count and writes it into the label.
 */
#include "WidgetScene.h"

#include <string>

#include "platform/render/Sprite.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace widgetscene {

namespace {

using namespace platform;

// An object under `parent` (which covers the whole screen) on the reference
// rect x, y (from the top), w × h.
GameObject* Place(Scene& scene, const char* name, GameObject* parent, float x, float y, float w,
                  float h) {
    GameObject* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({w, h});
    // Anchor and pivot sit at the lower left and y grows upwards there, so the top-based y is
    // flipped. With a reference height of 720, the panel's y 60 and height 300 give 720 - 60 - 300
    // = 360 for its lower edge.
    rect->SetAnchoredPosition({x, Canvas::REFERENCE_HEIGHT - y - h});
    return object;
}

void Build(Scene& scene) {
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();

    auto* panel = Place(scene, "Panel", canvas, 40, 60, 600, 300)->AddComponent<Image>();
    panel->sprite = Sprite::Load("images/ui/panel", {24, 24, 24, 24});
    panel->type = Image::Type::Sliced;

    auto* title = Place(scene, "Title", canvas, 40, 400, 1200, 80)->AddComponent<Text>();
    title->text = "Привет, Fretline!";
    title->font = Text::BOLD_FONT;
    title->fontSize = 56;

    // The overlay spans the whole screen because positions inside it are flipped against the full
    // reference height; a smaller parent would shift the white square.
    GameObject* overlay = Place(scene, "Overlay", canvas, 0, 0, 1280, 720);
    overlay->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Place(scene, "White", overlay, 800, 60, 200, 200)->AddComponent<Image>();

    GameObject* buttonObject = Place(scene, "Button", canvas, 800, 520, 200, 80);
    buttonObject->AddComponent<Image>()->color = Color::FromRgb(0xffb000);
    GameObject* labelObject = scene.CreateObject("Label", buttonObject);
    // Anchors from corner to corner tie the label to the button's rect. The placing helper would
    // not do here, as the button does not cover the screen.
    labelObject->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    auto* label = labelObject->AddComponent<Text>();
    label->alignment = TextAnchor::MiddleCenter;
    label->text = "OK";
    label->fontSize = 32;
    label->color = Color::FromRgb(0x10131c);
    auto* button = buttonObject->AddComponent<Button>();
    // The count lives in the closure, hence mutable, and is raised before use, so the first click
    // shows "Clicked 1". The label is held by plain pointer and must exist for as long as clicks
    // can arrive.
    button->onClick.AddConfigured(
        [label, clicks = 0]() mutable { label->text = "Clicked " + std::to_string(++clicks); });
}

}  // namespace

void Register() {
    SceneManager::Register(0, Build);
}

}  // namespace widgetscene

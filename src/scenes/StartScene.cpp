/*
 * Builds the objects of the privacy gate and wires them by pointer, leaving the running of it to
 * the consent components. BuildStartScene makes the event system and the policy manager first,
 * then asks the manager whether the policy was accepted and stops there if so. Otherwise it gives
 * the manager its styles, makes a transparent canvas with the view and calls BuildWindow once for
 * each layout. Each window is handed to the view, which is how the manager reaches it.
 */
#include "scenes/StartScene.h"

#include "consent/LinkOpener.h"
#include "consent/PolicyManager.h"
#include "consent/PolicyView.h"
#include "localization/DTextSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichText.h"
#include "scenes/GameScene.h"
#include "scenes/SceneBuild.h"

namespace scenes {

namespace {

using namespace platform;
using consent::PolicyTypeStyleEnum;
using consent::PolicyViewStyle;

// Used with the Sliced image type set in BuildWindow: the corners keep their shape while the
// middle stretches, so one popup picture serves both window sizes.
constexpr Sprite::Border WINDOW_BORDER{40, 40, 40, 40};
constexpr Sprite::Border BUTTON_BORDER{24, 24, 24, 24};
constexpr float OK_W = 240, OK_H = 80;

// The window's place on the canvas, then the heights of its two texts. BuildWindow stacks them
// from the top and sets OK from the bottom, so 36 + headerH + 8 + bodyH must stay within h - 120.
// Landscape: the body ends at 294 and OK starts at 300. Portrait: 494 and 520.
struct WindowRect {
    float x, y, w, h;
    float headerH, bodyH;
};
constexpr WindowRect LANDSCAPE{290, 150, 700, 420, 80, 170};
constexpr WindowRect PORTRAIT{400, 40, 480, 640, 120, 330};

// Labels let touches through by default, so the caption does not cover its button; a text that
// needs taps has to turn raycastTarget back on afterwards.
RichText* AddRichText(GameObject* object, const TextStyle& style) {
    auto* label = object->AddComponent<RichText>();
    label->font = style.bold ? Text::BOLD_FONT : Text::DEFAULT_FONT;
    label->fontSize = style.size;
    label->alignment = style.alignment;
    label->wordWrap = style.wrap;
    label->raycastTarget = false;
    return label;
}

// One window layout, inactive until PolicyView::Init shows it; its colours
// and sprites come from the style.
consent::PolicyWindow* BuildWindow(Scene& scene, const char* name, GameObject* canvas,
                                   const WindowRect& r) {
    GameObject* object = Place(scene, name, canvas, r.x, r.y, r.w, r.h);
    auto* window = object->AddComponent<consent::PolicyWindow>();
    window->windowImage = AddImage(object, "");
    window->windowImage->type = Image::Type::Sliced;

    constexpr float PAD = 48;
    window->headerText =
        AddRichText(Place(scene, "Header", object, PAD, 36, r.w - 2 * PAD, r.headerH),
                    {.size = 40, .bold = true});
    GameObject* body =
        Place(scene, "Body", object, PAD, 36 + r.headerH + 8, r.w - 2 * PAD, r.bodyH);
    window->mainText = AddRichText(body, {.size = 28});
    window->mainText->lineSpacing = 1.15f;
    // The body takes the touches so that its link can be tapped.
    window->mainText->raycastTarget = true;
    body->AddComponent<consent::LinkOpener>();

    // Centred across and 40 above the lower edge: x is 230 in the 700 wide window and 120 in the
    // 480 wide one.
    GameObject* ok = Place(scene, "OK", object, (r.w - OK_W) / 2, r.h - OK_H - 40, OK_W, OK_H);
    Image* okImage = AddImage(ok, "");
    okImage->type = Image::Type::Sliced;
    // Its action is PolicyView's, wired by Init; the scene adds the click.
    window->okButton = AddButton(ok, okImage, nullptr);
    window->okText = AddRichText(Fill(scene, "Label", ok), {.size = 34, .bold = true});
    object->SetActive(false);
    return window;
}

}  // namespace

void BuildStartScene(Scene& scene, const StartSceneSettings& settings) {
    PictureCache pictures;

    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();

    GameObject* managerObject = scene.CreateObject("PolicyManager");
    auto* manager = managerObject->AddComponent<consent::PolicyManager>();
    auto* texts = managerObject->AddComponent<localization::DTextSource>();
    texts->resource = settings.dictionary;
    manager->textSource = texts;
    manager->urlLink = AssetUrl(settings.policyPage);
    // Accepted on an earlier run, the gate loads the game scene at the end of
    // its first frame, before anything is drawn: the window and its pictures
    // would only slow the start.
    if (manager->IsPolicyAccepted()) return;
    manager->viewOrientation = consent::PolicyViewOrientation::Landscape;
    manager->typeStyle = PolicyTypeStyleEnum::Dark;
    // Each entry carries its own typeStyle, so the Light one can stay in the list while the
    // manager is set to Dark.
    manager->styles = {
        PolicyViewStyle{.typeStyle = PolicyTypeStyleEnum::Dark,
                        .windowImageSprite = Picture("images/ui/popup", WINDOW_BORDER),
                        .headerTextColor = AMBER,
                        .mainTextColor = IVORY,
                        .hypertextColor = Color::FromRgb(0x0099ff),
                        .okButtonSprite = Picture("images/ui/button", BUTTON_BORDER),
                        .okTextColor = STAGE},
        PolicyViewStyle{.typeStyle = PolicyTypeStyleEnum::Light,
                        .windowImageSprite = Picture("images/ui/popup-light", WINDOW_BORDER),
                        .headerTextColor = STAGE,
                        .mainTextColor = STAGE,
                        .hypertextColor = Color::FromRgb(0x0099ff),
                        .okButtonSprite = Picture("images/ui/button", BUTTON_BORDER),
                        .okTextColor = STAGE},
    };

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    auto* fade = canvas->AddComponent<CanvasGroup>();
    // Starts transparent, so the first frame does not flash the window at full strength before the
    // fade.
    fade->alpha = 0.0f;
    auto* view = canvas->AddComponent<consent::PolicyView>();
    view->transitionCanvas = fade;
    view->transitionsDuration = settings.fadeIn;
    manager->view = view;

    // The stage takes the touches beside the window.
    AddImage(Fill(scene, "Backdrop", canvas), "", {}, STAGE);
    // The two layouts overlap on the canvas (x 290–990 and 400–880), so they are meant to be shown
    // one at a time; both leave BuildWindow inactive.
    view->windowLandscape = BuildWindow(scene, "Landscape", canvas, LANDSCAPE);
    view->windowPortrait = BuildWindow(scene, "Portrait", canvas, PORTRAIT);
}

}  // namespace scenes

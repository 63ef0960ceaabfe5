// The menu: the title over a pictured guitar neck with its six strings, PLAY
// NOW, MORE GAMES and the privacy-policy caption button.
//
//   Canvas/Menu                     the screen (UI.menuCanvasGroup), shown first
//   Canvas/Menu/Backdrop            the acoustic top, dimmed
//   Canvas/Menu/Title               "Fretline"                 x 340–940, y 30–150
//   Canvas/Menu/Neck                the neck                   x 250–1030, y 150–410
//   Canvas/Menu/Neck/String0…5      its strings, lowest on top, nut to end
//   Canvas/Menu/Neck/Head0…5        the same strings from the nut to their posts
//   Canvas/Menu/PlayNow             → UI.btnPlay               360 × 96 at y 430
//   Canvas/Menu/MoreGames           → UI.btnMoreGames          300 × 64 at y 550
//   Canvas/Menu/Policy              → UI.btnPolicy             bottom left, y 592–648
//   Canvas/Menu/Settings            opens Popups/Settings      bottom right, y 592–648
//   Intro                           the intro's strings and sound (a root object, so
//                                   that leaving the menu fades the sound, not cuts it)
//
// Each time the menu is shown the title drops in and the neck fades in, and
// the buttons fade in one after another; the buttons only fade, in their own
// places, so a press during the entrance lands on them as they will be. The
// intro's first vibration comes after the entrance, half a second in.
#include <cmath>
#include <numbers>
#include <string>

#include "localization/LanguageController.h"
#include "localization/LocalizeText.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "scenes/SceneBuild.h"
#include "scenes/ScreenParts.h"
#include "ui/IntroStrings.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"
#include "ui/tween/DelayTween.h"

namespace scenes {

namespace {

using namespace platform;

constexpr Sprite::Border BUTTON_BORDER{24, 24, 24, 24};
constexpr const char* POLICY_CAPTION = "Privacy Policy";
constexpr const char* INTRO_SOUND = "sounds/intro.ogg";
constexpr float INTRO_DELAY_MS = 500;
constexpr float INTRO_FADE = 0.5f;
constexpr float ENTRANCE = 0.4f;

// The neck picture (900 × 300): the nut at x 164, the fretboard from there to
// the right end, three tuner posts above and three below on the headstock.
// Each string runs straight from the nut to the end and angles from the nut
// to its post (the lowest string to the post nearest the nut, as on a
// three-a-side headstock, so no two cross).
constexpr float NECK_W = 900, NECK_H = 300;
constexpr float NUT_X = 164;
constexpr float STRING_TOP = 88, STRING_STEP = 24.8f;
constexpr Vec2 POSTS[6] = {{130, 96}, {86, 90}, {42, 84}, {42, 216}, {86, 210}, {130, 204}};

void NeckStrings(Scene& scene, GameObject* neck, float width, float height,
                 ui::IntroStrings& intro) {
    const float sx = width / NECK_W, sy = height / NECK_H;
    const float strip = 24.0f * sy;
    for (int i = 0; i < 6; ++i) {
        const char* picture = i < 3 ? "images/strings/wound" : "images/strings/plain";
        const float y = (STRING_TOP + STRING_STEP * static_cast<float>(i)) * sy;
        GameObject* string = Place(scene, "String" + std::to_string(i), neck, NUT_X * sx,
                                   y - strip / 2, width - NUT_X * sx, strip);
        AddImage(string, picture)->raycastTarget = false;
        intro.strings[static_cast<std::size_t>(i)] = string->GetComponent<RectTransform>();

        // From the nut (the pivot, at the segment's right end) to the post.
        const Vec2 nut{NUT_X * sx, y};
        const Vec2 post{POSTS[i].x * sx, POSTS[i].y * sy};
        const float dx = post.x - nut.x, dyUp = nut.y - post.y;
        GameObject* head = scene.CreateObject("Head" + std::to_string(i), neck);
        auto* rect = head->AddComponent<RectTransform>();
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetPivot({1, 0.5f});
        rect->SetSizeDelta({std::hypot(dx, dyUp), strip});
        rect->SetAnchoredPosition({nut.x, -nut.y});
        rect->SetLocalRotation(std::atan2(dyUp, dx) * 180.0f / std::numbers::pi_v<float> - 180.0f);
        AddImage(head, picture)->raycastTarget = false;
        intro.strings2[static_cast<std::size_t>(i)] = rect;
    }
}

// A button's fade in its own place after `delay` seconds of the menu.
void ButtonEntrance(GameObject* button, float delay) {
    button->AddComponent<CanvasGroup>();
    Entrance(button);
    button->AddComponent<ui::DelayTween>()->_time = delay;
    FadeIn(button, nullptr, ENTRANCE - 0.1f, ui::AddType::Append);
}

ui::IntroStrings* Intro(Scene& scene, CanvasGroup* menu) {
    GameObject* object = scene.CreateObject("Intro");
    auto* sound = object->AddComponent<AudioSource>();
    sound->SetOutputGroup(AudioGroup::Ui);
    // Without its clip (logged by the clip) the strings vibrate in silence.
    auto clip = AudioClip::FromAsset(INTRO_SOUND);
    if (clip->Load()) sound->SetClip(std::move(clip));
    auto* intro = object->AddComponent<ui::IntroStrings>();
    intro->startCanvasGroup = menu;
    intro->delay = INTRO_DELAY_MS;
    intro->fade = INTRO_FADE;
    return intro;
}

}  // namespace

void BuildMenu(GameParts& parts) {
    Scene& scene = parts.scene;
    ui::UI* ui = parts.ui;

    GameObject* menu = Place(scene, "Menu", parts.screens, 0, 0, 1280, 720);
    ui->menuCanvasGroup = menu->AddComponent<CanvasGroup>();

    Image* backdrop = AddImage(Fill(scene, "Backdrop", menu), "images/backgrounds/acoustic-casual",
                               {}, Color{0.32f, 0.32f, 0.34f, 1.0f});
    backdrop->raycastTarget = false;

    Image* title = AddImage(Place(scene, "Title", menu, 340, 30, 600, 120), "images/menu/title");
    title->raycastTarget = false;

    GameObject* neck = Place(scene, "Neck", menu, 250, 150, 780, 260);
    AddImage(neck, "images/menu/neck")->raycastTarget = false;
    NeckStrings(scene, neck, 780, 260, *Intro(scene, ui->menuCanvasGroup));

    Entrance(menu);
    SlideIn(menu, title, {0, -60}, ENTRANCE, ui::AddType::Append, Ease::OutBack);
    FadeIn(menu, title, ENTRANCE);
    FadeIn(menu, neck->AddComponent<CanvasGroup>(), ENTRANCE);

    GameObject* playNow = Place(scene, "PlayNow", menu, 460, 430, 360, 96);
    AddButton(playNow, AddImage(playNow, "images/ui/button", BUTTON_BORDER),
              [ui] { ui->btnPlay(); });
    AddLabel(playNow, localization::LanguageController::GetString("play_now"),
             {.size = 40, .bold = true, .color = STAGE});

    GameObject* moreGames = Place(scene, "MoreGames", menu, 490, 550, 300, 64);
    AddButton(moreGames, AddImage(moreGames, "images/ui/button-dark", BUTTON_BORDER),
              [ui] { ui->btnMoreGames(); });
    AddLabel(moreGames, localization::LanguageController::GetString("more_games"),
             {.size = 26, .bold = true});

    GameObject* policy = Place(scene, "Policy", menu, 24, 592, 340, 56);
    AddButton(policy, AddImage(policy, "images/ui/button-dark", BUTTON_BORDER),
              [ui] { ui->btnPolicy(); });
    ui->policyText = AddLabel(policy, POLICY_CAPTION, {.size = 20});

    GameObject* settings = Place(scene, "Settings", menu, 1280 - 24 - 240, 592, 240, 56);
    ui::PopupManager* popups = parts.popupManager;
    CanvasGroup* settingsPopup = parts.settings;
    AddButton(settings, AddImage(settings, "images/ui/button-dark", BUTTON_BORDER),
              [popups, settingsPopup] { popups->Show(settingsPopup); });
    AddLabel(settings, "Settings", {.size = 20})
        ->gameObject()
        .AddComponent<localization::LocalizeText>()
        ->ru = "Настройки";

    ButtonEntrance(playNow, 0.1f);
    ButtonEntrance(moreGames, 0.2f);
    ButtonEntrance(policy, 0.3f);
    ButtonEntrance(settings, 0.3f);
}

}  // namespace scenes

/*
 * Funnels menu buttons and the back key into changeScreen(), which moves the canvas groups and
 * then publishes the new scene on the hub. Instrument and mode buttons only write hub values;
 * whatever depends on them reacts by subscription, as the bass button does here. `_shown` is the
 * shared state: it filters repeated presses, tells the back key which screen to act on, and lets a
 * finishing fade see whether its screen is still wanted.
 */
#include "ui/UI.h"

#include "hub/GameState.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/GuitarTweenGroupButtonButton.h"
#include "ui/Shell.h"
#include "ui/TweenGroupButton.h"
#include "util/Alpha.h"

namespace ui {

namespace {

using GM = Guitar::GameState;

bool IsActive(const platform::GameObject* object) {
    return object && object->activeInHierarchy();
}

// Looks at the object, not the alpha, so a group that is fading out counts as active until its
// fade deactivates it.
bool IsActive(const platform::CanvasGroup* group) {
    return group && IsActive(&group->gameObject());
}

// A screen fade carries its group as the tween's target.
platform::TweenPtr FadeScreen(platform::CanvasGroup* group, float alpha, float seconds) {
    return util::Alpha::Fade(group, alpha, seconds)->SetTarget(group);
}

}  // namespace

// Clears `instance` only if it still points here, so destroying an older component cannot
// unregister a newer one.
UI::~UI() {
    if (instance == this) instance = nullptr;
}

void UI::OnCreate() {
    instance = this;
}

void UI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UI::init() {
    game = GM::instance;
    if (policyText &&
        platform::Application::SystemLanguage() == platform::Application::Language::Russian) {
        policyText->text = RUSSIAN_POLICY_CAPTION;
    }
}

void UI::OnFirstActive() {
    _subscriptions.Add(GM::mode.Subscribe([this](GM::Mode mode) {
        if (bassButton) bassButton->SetActive(mode != GM::Mode::Song2);
    }));
    // The static overload, which ignores a null button. The conversion to the base pointer needs
    // the button's full type, hence its include above.
    _subscriptions.Add(GM::onPlay.Subscribe([this] { TweenGroupButton::Select(acousticGuitar); }));
}

void UI::OnFrame() {
    if (platform::EventSystem::BackKeyDown()) BackKey();
}

// One press does one thing. The Shell closers both act and report, so an empty branch body still
// ends the chain; each slot is tested first because calling an empty std::function throws.
void UI::BackKey() {
    // Rows 4-6 act on the screen being shown, never on one fading out.
    platform::CanvasGroup* shown = Shown();
    if (IsActive(fxPopup)) {
        fxPopup->SetActive(false);
    } else if (IsActive(settingsPopup)) {
        settingsPopup->SetActive(false);
    } else if (Shell::closePopup && Shell::closePopup()) {
        // The confirm popup was showing; it is fading out.
    } else if (Shell::closeTracklist && Shell::closeTracklist()) {
        // The track list was showing over the game screen; it is fading out.
    } else if (shown && shown == chooseCanvasGroup) {
        changeScreen(menuCanvasGroup, chooseCanvasGroup, 1);
    } else if (shown && shown == gameCanvasGroup) {
        changeScreen(menuCanvasGroup, gameCanvasGroup, 1);
    } else if (shown && shown == menuCanvasGroup) {
        platform::Application::Quit();
    }
}

// Before the first change, the order of this list decides: if several screens are active, the menu
// wins over choose, and choose over game.
platform::CanvasGroup* UI::Shown() const {
    if (_shown) return _shown;
    for (platform::CanvasGroup* screen : {menuCanvasGroup, chooseCanvasGroup, gameCanvasGroup}) {
        if (IsActive(screen)) return screen;
    }
    return nullptr;
}

void UI::btnPlay() {
    changeScreen(chooseCanvasGroup, menuCanvasGroup, 1);
}

void UI::btnBack() {
    changeScreen(menuCanvasGroup, gameCanvasGroup, 1);
}

void UI::btnBack2() {
    changeScreen(menuCanvasGroup, chooseCanvasGroup, 1);
}

// The panels are set before the switch, so the game screen already has the right controls when it
// starts to fade in.
void UI::applyChoose() {
    const bool chordsMode = GM::mode.Value() == GM::Mode::Chords;
    if (chords) chords->SetActive(chordsMode);
    if (play) play->SetActive(!chordsMode);
    changeScreen(gameCanvasGroup, chooseCanvasGroup, 1);
}

void UI::SetAcoustic() {
    GM::guitar.Set(GM::Guitar::Acoustic);
}

void UI::SetBass() {
    GM::guitar.Set(GM::Guitar::Bass);
}

void UI::SetElectro() {
    GM::guitar.Set(GM::Guitar::Electro);
}

void UI::SetRock() {
    GM::guitar.Set(GM::Guitar::Rock);
}

void UI::SetChords() {
    GM::mode.Set(GM::Mode::Chords);
}

void UI::SetMelody() {
    GM::mode.Set(GM::Mode::Melody);
}

void UI::SetSong() {
    GM::mode.Set(GM::Mode::Song2);
}

void UI::btnMoreGames() {
    platform::Application::OpenURL(urlMoreGames);
}

void UI::btnPolicy() {
    platform::Application::OpenURL(urlPolicy);
}

void UI::Click() {
    if (clickSnd) clickSnd->Play();
}

void UI::back(std::shared_ptr<platform::Sprite> sprite) {
    if (background) background->sprite = std::move(sprite);
}

// In a crossfade the outgoing fade ends at 0.15 s, so input returns halfway through the incoming
// 0.3 s fade.
void UI::changeScreen(platform::CanvasGroup* show, platform::CanvasGroup* hide, int mode) {
    // A press that reaches the screen already shown or on its way in (a
    // double tap, a second back key) is no second change.
    if (show && show == _shown) return;
    Shell::SceneLoading();
    if (mode == 1) {
        if (show) {
            platform::TweenManager::KillTarget(show);
            // Set before activation so the screen does not appear at its old alpha. A screen
            // caught halfway through fading out also restarts from 0.
            show->alpha = 0.0f;
            show->blocksRaycasts = false;
            show->gameObject().SetActive(true);
            FadeScreen(show, 1.0f, SHOW_FADE);
            _shown = show;
        }
        if (hide) {
            platform::TweenManager::KillTarget(hide);
            hide->blocksRaycasts = false;
            FadeScreen(hide, 0.0f, HIDE_FADE)->OnComplete([this, show, hide] {
                hide->gameObject().SetActive(false);
                // `show` may have been replaced meanwhile. With menu to choose and then choose to
                // game within 0.15 s, the menu's fade ends while `_shown` is the game screen, so
                // choose stays without input.
                if (show && show == _shown) show->blocksRaycasts = true;
            });
        } else if (show) {
            // With no outgoing fade to wait for, input is given at once.
            show->blocksRaycasts = true;
        }
    } else if (mode == 0) {
        // Both groups' fades are stopped before any alpha is written; a running one would
        // overwrite these values.
        if (show) platform::TweenManager::KillTarget(show);
        if (hide) {
            platform::TweenManager::KillTarget(hide);
            hide->alpha = 0.0f;
        }
        if (show) {
            show->alpha = 1.0f;
            show->blocksRaycasts = true;
        }
        if (hide) hide->gameObject().SetActive(false);
        if (show) {
            show->gameObject().SetActive(true);
            _shown = show;
        }
    }
    // Published last, so after a change of mode 0 or 1 the scene's subscribers find `show`
    // activated and `_shown` up to date.
    if (show && show == menuCanvasGroup) {
        GM::scene.Set(GM::Scene::Start);
    } else if (show && show == chooseCanvasGroup) {
        GM::scene.Set(GM::Scene::Select);
    } else if (show && show == gameCanvasGroup) {
        GM::scene.Set(GM::Scene::Play);
    }
}

}  // namespace ui

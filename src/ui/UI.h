// The screen controller of the game scene: switches between the menu, the
// choose screen and the game screen with a crossfade and keeps the hub's
// `scene` in step with the screen shown; turns the menu buttons into changes
// of the shared instrument and mode; opens the two external links; plays the
// click sound; and handles the back key each frame.
//
// One component in the game scene; it registers itself as `instance` at
// creation. Every reference is set with the scene except `game`, which the
// hub hands over through init(). main thread
//
//   screen   canvas group        `scene` set when shown
//   menu     menuCanvasGroup     Start
//   choose   chooseCanvasGroup   Select
//   game     gameCanvasGroup     Play
//
// applyChoose() prepares the game screen for the current mode: Chords shows
// `chords` and hides `play`; Melody and Song2 (and Song) the reverse.
//
// The back key, in the frame it goes down; the first row that matches acts:
//   1. `fxPopup` or `settingsPopup` is active → deactivate it
//   2. the confirm popup is active   → RxPopup::instance->Close()
//      (asked through Shell::closePopup, which the popup registers)
//   3. the track list is active      → Tracklist::instance->Close()
//      (asked through Shell::closeTracklist, which the list registers)
//   4. the choose screen is shown    → changeScreen(menu, choose, 1)
//   5. the game screen is shown      → changeScreen(menu, game, 1)
//   6. the menu is shown             → quit the application
// The confirm popup opens over the track list, so it closes first.
// "Shown" is the screen the last change showed (fading in or not), or before
// any change the first active one: during a crossfade the key acts on the
// incoming screen, never on the one fading out.
//
// Input during a crossfade: both screens ignore the pointer (blocksRaycasts
// off) until the outgoing fade ends; then the incoming one takes it again.
// So a press meant for the old screen cannot count twice, nor land on a
// screen still too faint to see.
//
// When first active, for the component's life: `bassButton` is shown in
// every mode but Song2, and each entry to the game screen selects
// `acousticGuitar`.
#pragma once

#include <memory>
#include <string>

#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioSource;
class CanvasGroup;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace platform

namespace Guitar {
class GameManager;
}

namespace ui {

class GuitarTweenGroupButtonButton;

class UI : public platform::Component {
  public:
    // The live component; null before its creation and after it is destroyed.
    static inline UI* instance = nullptr;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { instance = nullptr; }

    // The game state hub; set by init().
    Guitar::GameManager* game = nullptr;

    platform::CanvasGroup* menuCanvasGroup = nullptr;
    platform::CanvasGroup* chooseCanvasGroup = nullptr;
    platform::CanvasGroup* gameCanvasGroup = nullptr;
    // The bass guitar's button; hidden while the mode is Song2.
    platform::GameObject* bassButton = nullptr;
    // Selected whenever the game screen is entered.
    GuitarTweenGroupButtonButton* acousticGuitar = nullptr;
    // The chord panel and the play controls of the game screen.
    platform::GameObject* chords = nullptr;
    platform::GameObject* play = nullptr;
    // The effects panel; the back key closes it first.
    platform::GameObject* fxPopup = nullptr;
    // The settings popup over the menu; the back key closes it too.
    platform::GameObject* settingsPopup = nullptr;
    // The caption of the privacy-policy button.
    platform::Text* policyText = nullptr;
    std::string urlMoreGames;
    std::string urlPolicy;
    platform::AudioSource* clickSnd = nullptr;
    // The scene's background picture, which the `back` setter assigns.
    platform::Image* background = nullptr;

    // Called by the hub at its creation: stores the hub in `game` and, on a
    // Russian system, sets the policy caption.
    void init();

    // Button actions.
    void btnPlay();
    void btnBack();
    void btnBack2();
    void applyChoose();
    void SetAcoustic();
    void SetBass();
    void SetElectro();
    void SetRock();
    void SetChords();
    void SetMelody();
    void SetSong();
    void btnMoreGames();
    void btnPolicy();

    // Plays the click sound from its start.
    void Click();

    // Switches screens (null groups are skipped):
    //   0. `show` is the group the last change of mode 0 or 1 showed
    //      (shown or still fading in): nothing at all, no pacing step;
    //   1. one step of interstitial pacing (AdManager::SceneLoading, through
    //      Shell::sceneLoading);
    //   2. `mode` 1 crossfades: show's alpha 0 and activated, then tweened to
    //      1 over SHOW_FADE; hide's alpha tweened to 0 over HIDE_FADE, then
    //      hide is deactivated. Both take no pointer input until hide's fade
    //      ends (see above). A fade still running on either group from an
    //      earlier change is stopped first, so it cannot deactivate a screen
    //      shown since;
    //   3. `mode` 0: hide's alpha 0, show's 1 (taking input), hide
    //      deactivated, show activated, at once; any other `mode` changes
    //      nothing on screen;
    //   4. the hub's `scene` at once by the table above; unchanged when
    //      `show` is none of the three screens.
    void changeScreen(platform::CanvasGroup* show, platform::CanvasGroup* hide, int mode = 0);

    static constexpr float SHOW_FADE = 0.3f;
    static constexpr float HIDE_FADE = 0.15f;
    static constexpr const char* RUSSIAN_POLICY_CAPTION = "Политика Конфиденциальности";

    // Write-only: assigns the sprite of `background`.
    void back(std::shared_ptr<platform::Sprite> sprite);

    ~UI() override;

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void BackKey();
    // The screen being shown: see the back key above.
    platform::CanvasGroup* Shown() const;

    platform::SubscriptionBag _subscriptions;
    // The group the last change of mode 0 or 1 showed; null before it.
    platform::CanvasGroup* _shown = nullptr;
};

}  // namespace ui

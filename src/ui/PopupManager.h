// Fades popups in and out, so that every popup comes and goes the same way
// and cannot be pressed while it fades. A popup is a CanvasGroup on an object
// that can be activated and deactivated. One component in the game scene; it
// registers itself as `instance` at creation. main thread
//
//   Show(cg)  non-interactable, activated, alpha 0 → 1 over `fade`, then
//             interactable. On a popup already showing it starts again from 0.
//   Hide(cg)  nothing if cg's object is not active; otherwise
//             non-interactable, alpha → 0 over `fade`, then deactivated.
//
// A new Show or Hide of a popup first stops the fade still running on it, so
// a Hide cut short by a Show never deactivates the popup afterwards. A popup
// activated directly (not through Show) keeps the alpha and interactable
// flag the last fade left. When first active the component hides `guitars`
// each time the game screen is left.
#pragma once

#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
}

namespace ui {

class PopupManager : public platform::Component {
  public:
    static constexpr float DEFAULT_FADE = 0.2f;

    static inline PopupManager* instance = nullptr;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { instance = nullptr; }

    // Seconds of every popup fade.
    float fade = DEFAULT_FADE;
    // A popup hidden whenever the game screen is left (the instrument
    // chooser of the game screen); may be null.
    platform::CanvasGroup* guitars = nullptr;

    // A null group changes nothing.
    void Show(platform::CanvasGroup* cg);
    void Hide(platform::CanvasGroup* cg);

    ~PopupManager() override;

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    platform::SubscriptionBag _subscriptions;
};

}  // namespace ui

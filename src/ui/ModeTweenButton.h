// A mode button of the choose screen: a radio button of the Mode group whose
// `movePart` slides in and lights up while it is the chosen mode. main thread
//
//   animation   movePart anchored x   alpha of movePart's image and labels
//   Select()    → 10 in 0.3 s         → 1 in 0.3 s
//   Unselect()  → -40 in 0.3 s        → 100/255 in 0.3 s
// The labels (the card's title) fade with the picture, so that an unchosen
// card dims whole, like the song card under its canvas group.
#pragma once

#include "ui/TweenGroupButton.h"

namespace platform {
class RectTransform;
}

namespace ui {

class ModeTweenButton : public TweenGroupButton {
  public:
    static constexpr float DURATION = 0.3f;

    // The sliding part; carries an Image (a CanvasGroup for the song button).
    platform::RectTransform* movePart = nullptr;

    using TweenGroupButton::Select;
    void Select() override;
    void Unselect() override;

  protected:
    void OnCreate() override;

    // Tweens movePart's anchored position along x (axis 0) or y (axis 1).
    void MoveTo(int axis, float value);
};

}  // namespace ui

// The song mode's button of the choose screen: a mode button whose
// `movePart` rises and fades in as a whole (through its CanvasGroup).
// main thread
//
//   animation   movePart anchored y   movePart's canvas group alpha
//   Select()    → 40 in 0.3 s         → 1 in 0.3 s
//   Unselect()  → 0 in 0.3 s          → 100/255 in 0.3 s
#pragma once

#include "ui/ModeTweenButton.h"

namespace ui {

class SongTweenGroupButton : public ModeTweenButton {
  public:
    using TweenGroupButton::Select;
    void Select() override;
    void Unselect() override;

  private:
    void FadeGroup(float value);
};

}  // namespace ui

// Tweens an alpha from the scene to `value`: of a canvas group, else of a
// button's picture, else of an image, else of a text label (for the last
// three the colour's alpha, red, green and blue kept). With _overrideOrigin
// the alpha is first set to `origin`. main thread
#pragma once

#include "ui/tween/TweenBehaviour.h"

namespace ui {

class AlphaTween : public TweenBehaviour {
  public:
    float value = 1.0f;
    float origin = 0.0f;

    void BuildTween() override;
};

}  // namespace ui

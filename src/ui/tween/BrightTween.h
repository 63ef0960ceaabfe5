// Tweens the brightness of a Flare to `value`; with _overrideOrigin it is
// first set to `origin`. main thread
#pragma once

#include "ui/tween/TweenBehaviour.h"

namespace ui {

class BrightTween : public TweenBehaviour {
  public:
    float value = 1.0f;
    float origin = 0.0f;

    void BuildTween() override;
};

}  // namespace ui

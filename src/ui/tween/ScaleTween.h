// Tweens the local scale to `value`; with _overrideOrigin it is first set to
// `origin`. main thread
#pragma once

#include "platform/math/Vector.h"
#include "ui/tween/TweenBehaviour.h"

namespace ui {

class ScaleTween : public TweenBehaviour {
  public:
    platform::Vec3 value{1.0f, 1.0f, 1.0f};
    platform::Vec3 origin{1.0f, 1.0f, 1.0f};

    void BuildTween() override;
};

}  // namespace ui

// Tweens a position to `value`: the local one (with `local`, the default)
// or the world one, without snapping. With _overrideOrigin it first jumps to
// `origin`. On a rect transform the local position is the anchored one
// moved by the anchors' reference point (see RectTransform). main thread
#pragma once

#include "platform/math/Vector.h"
#include "ui/tween/TweenBehaviour.h"

namespace ui {

class MoveTween : public TweenBehaviour {
  public:
    platform::Vec3 value;
    bool local = true;
    platform::Vec3 origin;

    platform::Vec3 Value() const { return value; }
    void SetValue(platform::Vec3 v) { value = v; }

    void BuildTween() override;
};

}  // namespace ui

// Turns its object by `value` (Euler degrees; the scene turns about z only)
// added to where it starts; with `loop` it repeats from the start forever.
// With _overrideOrigin the world rotation is first set to `origin`.
// main thread
#pragma once

#include "platform/math/Vector.h"
#include "ui/tween/TweenBehaviour.h"

namespace ui {

class RotateTween : public TweenBehaviour {
  public:
    platform::Vec3 value;
    platform::Vec3 origin;
    bool loop = false;

    void BuildTween() override;
    void SetUp() override;
};

}  // namespace ui

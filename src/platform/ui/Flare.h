#pragma once

#include "platform/scene/Component.h"

namespace platform {

// A glow's brightness: put beside an Image (or any graphic), it scales the
// graphic's drawn alpha by `brightness` (0 hides it; the result is clamped
// to 1). Tweens animate `brightness`. Main thread only.
class Flare : public Component {
  public:
    static constexpr ComponentKind KIND = ComponentKind::Flare;
    using KindRoot = Flare;

    Flare() : Component(KIND) {}
    Flare(const Flare&) = default;

    float brightness = 1.0f;
};

}  // namespace platform

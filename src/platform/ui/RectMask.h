#pragma once

#include <optional>

#include "platform/render/Rect.h"
#include "platform/scene/Component.h"

namespace platform {

// Clips the drawing and the raycasts of everything below its object to its
// object's rect (the screen-aligned box around it, when rotated). Masks nest
// by intersecting. A ScrollRect puts one on its viewport. Main thread only.
class RectMask : public Component {
  public:
    static constexpr ComponentKind KIND = ComponentKind::RectMask;
    using KindRoot = RectMask;

    RectMask() : Component(KIND) {}
    RectMask(const RectMask&) = default;

    // The clip rect in screen pixels (y down); nullopt when the object is
    // under no canvas.
    std::optional<Rect> ScreenRect() const;
};

}  // namespace platform

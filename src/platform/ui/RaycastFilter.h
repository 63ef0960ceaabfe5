#pragma once

#include "platform/math/Vector.h"

namespace platform {

// A component that narrows where the graphics of its object can be hit:
// a raycast at `screenPoint` (pixels, y down) that lands in the graphic's rect
// hits only if every filter on the graphic's object answers true.
// Main thread only.
class IRaycastFilter {
  public:
    virtual bool IsRaycastLocationValid(Vec2 screenPoint) = 0;

  protected:
    ~IRaycastFilter() = default;
};

}  // namespace platform

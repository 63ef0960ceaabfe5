#pragma once

#include "platform/math/Vector.h"

namespace platform {

// Which way a slider or a scrollbar grows.
enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline bool Horizontal(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft;
}

// The value grows towards the left or the bottom.
inline bool Reversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

// The component of `v` along the direction's axis.
inline float& Along(Vec2& v, bool horizontal) {
    return horizontal ? v.x : v.y;
}

}  // namespace platform

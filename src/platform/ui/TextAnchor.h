#pragma once

namespace platform {

// Where content sits inside a rect: text in a Text's rect, children in a
// layout group's rect.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The anchor as fractions: x 0 left … 1 right, y 0 top … 1 bottom (of the
// free space, measured from the top).
struct AnchorFractions {
    float x;
    float fromTop;
};

constexpr AnchorFractions FractionsOf(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace platform

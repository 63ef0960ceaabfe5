#pragma once

#include <optional>

#include "platform/math/Vector.h"
#include "platform/render/Rect.h"

namespace platform {

class Canvas;

// What the canvas walk knows about a graphic at its place in the hierarchy:
// the canvas groups above it (alpha multiplied down, blocksRaycasts) and the
// clipping of rect masks above it, as a screen pixel rect (y down); and
// where the graphic's object is, as the walk worked it out on its way down.
struct DrawState {
    // The object's rect (its RectTransform brought in line with the parents)
    // and its lossy scale.
    struct Placement {
        Rect rect;
        Vec3 scale;
    };

    Canvas* canvas = nullptr;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;
    // nullopt: not known; the graphic asks its RectTransform, which brings
    // the placement in line first.
    std::optional<Placement> placed;
};

}  // namespace platform

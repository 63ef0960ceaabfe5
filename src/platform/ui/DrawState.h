#pragma once

#include <optional>

#include "platform/render/Rect.h"

namespace platform {

class Canvas;

// What the canvas walk knows about a graphic at its place in the hierarchy:
// the canvas groups above it (alpha multiplied down, blocksRaycasts) and the
// clipping of rect masks above it, as a screen pixel rect (y down).
struct DrawState {
    Canvas* canvas = nullptr;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;
};

}  // namespace platform

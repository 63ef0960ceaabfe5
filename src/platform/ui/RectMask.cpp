/*
 * Turns the object's rect into the smallest upright screen box holding its four corners, or
 * nothing when the object has a plain transform or is under no canvas.
 */
#include "platform/ui/RectMask.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform {

std::optional<Rect> RectMask::ScreenRect() const {
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt || !rt->RootCanvas()) return std::nullopt;
    const auto corners = rt->GetWorldCorners();
    const float height = static_cast<float>(Canvas::ScreenHeight());
    float minX = corners[0].x, maxX = corners[0].x;
    // Flipping y swaps top and bottom, so minimum and maximum are taken from flipped values.
    float minY = height - corners[0].y, maxY = minY;
    for (const Vec3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, height - c.y);
        maxY = std::max(maxY, height - c.y);
    }
    return Rect{minX, minY, maxX - minX, maxY - minY};
}

}  // namespace platform

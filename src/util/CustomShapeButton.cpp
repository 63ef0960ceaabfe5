/*
 * Decides whether a pointer position hits a picture by mapping it to a sprite texel and reading
 * that texel's alpha. IsRaycastLocationValid turns the screen point into a distance from the
 * lower-left corner, and TexelAt maps it, one axis at a time through SlicedAxis for sliced images.
 */
#include "util/CustomShapeButton.h"

#include <cmath>
#include <optional>

#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace util {

namespace {

// One axis of the sliced mapping: `p` along a rect of `size` with borders
// `low` and `high`, onto the texels from `origin` over `span`.
float SlicedAxis(float p, float size, float low, float high, float origin, float span) {
    if (p < low) return origin + p;
    if (p > size - high) return origin + span - (size - p);
    const float middle = size - low - high;
    // Reached only when the borders fill the whole size, where the division below would be by
    // zero.
    if (middle <= 0.0f) return low + origin;
    // With size 100, borders of 10, origin 0 and span 40, p = 50 gives 10 + 40 / 80 × 20 = 20.
    return low + origin + (p - low) / middle * (span - low - high);
}

}  // namespace

void CustomShapeButton::OnFirstActive() {
    _image = gameObject().GetComponent<platform::Image>();
}

platform::Image* CustomShapeButton::ImageNow() {
    if (!_image) _image = gameObject().GetComponent<platform::Image>();
    return _image;
}

platform::Vec2 CustomShapeButton::TexelAt(platform::Vec2 p) const {
    // Being const, this cannot fill the cache, so it looks the image up itself when none is stored
    // yet.
    const platform::Image* image = _image ? _image : gameObject().GetComponent<platform::Image>();
    const platform::Sprite* sprite = image ? image->sprite.get() : nullptr;
    if (!sprite) return {};
    const platform::Vec2 size = image->rectTransform().Size();
    const platform::Rect& t = sprite->rect;
    if (image->type == platform::Image::Type::Sliced) {
        const platform::Sprite::Border& b = sprite->border;
        return {SlicedAxis(p.x, size.x, b.left, b.right, t.x, t.width),
                SlicedAxis(p.y, size.y, b.bottom, b.top, t.y, t.height)};
    }
    return {t.x + t.width * p.x / size.x, t.y + t.height * p.y / size.y};
}

bool CustomShapeButton::IsRaycastLocationValid(platform::Vec2 screenPoint) {
    platform::Image* image = ImageNow();
    _sprite = image ? image->sprite : nullptr;
    if (!_sprite) return true;
    platform::RectTransform& rt = image->rectTransform();
    const platform::Vec2 size = rt.Size();
    // This also keeps TexelAt from dividing by a zero width or height.
    if (size.x <= 0.0f || size.y <= 0.0f) return true;
    const std::optional<platform::Vec2> local = rt.ScreenToLocal(screenPoint);
    if (!local) return false;
    const platform::Vec2 pivot = rt.Pivot();
    const platform::Vec2 texel =
        TexelAt({local->x + pivot.x * size.x, local->y + pivot.y * size.y});
    // Floor rounds -0.5 to -1, where a bare cast would give texel 0.
    return _sprite->Alpha(static_cast<int>(std::floor(texel.x)),
                          static_cast<int>(std::floor(texel.y))) > 0.0f;
}

}  // namespace util

// A hit filter for a button picture: a touch on a fully transparent texel of
// the object's Image misses. main thread
//
// Hit test of a screen point p:
//   1. p in the rect's local space, plus pivot × size: (x, y) from the rect's
//      lower-left corner; W × H the rect's size; T = (Tx, Ty, Tw, Th) the
//      sprite's rect in texels (y up).
//   2. Sliced image, sprite borders L, B, R, Top, each axis alone:
//        x < L        u = Tx + x
//        x > W − R    u = Tx + Tw − (W − x)
//        otherwise    u = L + Tx + (x − L) / (W − L − R) × (Tw − L − R)
//      (v likewise with B, Top, H, Ty, Th). Where the middle has no width
//      (W − L − R is 0), u = L + Tx.
//   3. Otherwise u = Tx + Tw × x / W, v = Ty + Th × y / H.
//   4. The point hits when the alpha of texel (floor u, floor v) is above 0.
// Without an Image or a sprite, or a rect without area, every point inside
// the rect hits.
#pragma once

#include <memory>

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"
#include "platform/ui/RaycastFilter.h"

namespace platform {
class Image;
class Sprite;
}  // namespace platform

namespace util {

class CustomShapeButton : public platform::Component, public platform::IRaycastFilter {
  public:
    bool IsRaycastLocationValid(platform::Vec2 screenPoint) override;

    // The texel (u, v) a point of the rect maps to, (x, y) measured from the
    // rect's lower-left corner in rect units (steps 2 and 3 above, before the
    // floor).
    platform::Vec2 TexelAt(platform::Vec2 fromCorner) const;

  protected:
    void OnFirstActive() override;

  private:
    platform::Image* ImageNow();

    platform::Image* _image = nullptr;
    // The image's sprite, read again at every test.
    std::shared_ptr<platform::Sprite> _sprite;
};

}  // namespace util

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/render/Rect.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Sprite;

// A sprite (or, without one, a plain colour) drawn over the object's rect,
// tinted by `color`. Main thread only.
//
// Simple: the sprite's rect stretched over the whole rect, or, with
// preserveAspect, the largest box of the sprite's aspect inside it, placed by
// the pivot. Sliced (nine-slice): the sprite's border keeps its size (one
// canvas unit per texel) at the four corners and along the edges, the middle
// stretches; when the rect is smaller than the borders they shrink in
// proportion. A sprite without borders draws Simple.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced };

    // One piece of the picture: where it goes in local canvas units, and
    // which texels of the sprite it shows (natural-size texels, y up from the
    // bottom row, as Sprite::rect).
    struct Quad {
        Rect local;
        Rect texels;
    };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;

    // The pieces for the current rect and sprite, in drawing order. Without
    // a sprite, one quad with empty texels (a plain colour).
    std::vector<Quad> ComputeQuads() const;

    void Render(Renderer& renderer, const DrawState& state) override;
    std::size_t LookKey() const override;

  private:
    // At most nine pieces (sliced), kept without an allocation: Render runs
    // for every image of every frame.
    struct Quads {
        std::array<Quad, 9> items;
        std::size_t count = 0;
        void Add(const Quad& q) { items[count++] = q; }
        const Quad* begin() const { return items.data(); }
        const Quad* end() const { return items.data() + count; }
    };
    Quads PiecesOf(Rect r) const;
};

}  // namespace platform

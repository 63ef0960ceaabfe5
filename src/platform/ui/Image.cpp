/*
 * Cuts an image into quads and draws each with the matching part of its sprite's texture. PiecesOf
 * does the layout for both ComputeQuads and Render, so the two agree when given the same rect.
 * Render then picks a texture size from the on-screen scale, converts the sprite's y-up texels to
 * y-down texture pixels and passes each piece to DrawLocalQuad. LookKey digests the inputs that
 * change the picture other than through place or colour.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Digest.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// Edges of the three slices along one axis: local positions and texel
// positions, with the borders shrunk in proportion when they do not fit.
struct Slices {
    std::array<float, 4> local;
    std::array<float, 4> texel;
};

// Only the local edges shrink; the texel edges keep the full borders, so a squeezed corner still
// shows its whole picture. With start -10, length 20 and borders 30 and 10, the factor is 20 / 40
// = 0.5, the borders become 15 and 5, and the local edges are -10, 5, 5 and 10, which leaves no
// middle.
Slices SliceAxis(float start, float length, float texStart, float texLength, float lowBorder,
                 float highBorder) {
    float low = lowBorder;
    float high = highBorder;
    const float borders = lowBorder + highBorder;
    if (borders > length && borders > 0.0f) {
        const float f = std::max(0.0f, length) / borders;
        low *= f;
        high *= f;
    }
    return {
        {start, start + low, start + length - high, start + length},
        {texStart, texStart + lowBorder, texStart + texLength - highBorder, texStart + texLength}};
}

}  // namespace

std::vector<Image::Quad> Image::ComputeQuads() const {
    const Quads quads = PiecesOf(rectTransform().GetRect());
    return {quads.begin(), quads.end()};
}

// Takes the rect by value because preserveAspect narrows it in place.
Image::Quads Image::PiecesOf(Rect r) const {
    Quads quads;
    if (!sprite) {
        quads.Add({r, Rect{}});
        return quads;
    }
    const Rect t = sprite->rect;
    const Sprite::Border& b = sprite->border;
    const bool hasBorder = b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0;
    if (type == Type::Sliced && hasBorder) {
        const Slices xs = SliceAxis(r.x, r.width, t.x, t.width, b.left, b.right);
        // Bottom border first: both local units and texels count y upwards, so row 0 is the bottom
        // row.
        const Slices ys = SliceAxis(r.y, r.height, t.y, t.height, b.bottom, b.top);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect local{xs.local[col], ys.local[row], xs.local[col + 1] - xs.local[col],
                                 ys.local[row + 1] - ys.local[row]};
                const Rect texels{xs.texel[col], ys.texel[row], xs.texel[col + 1] - xs.texel[col],
                                  ys.texel[row + 1] - ys.texel[row]};
                // Drops slices without area, such as a missing border or a middle squeezed to
                // nothing, so fewer than nine pieces may come back, or none.
                if (local.width <= 0 || local.height <= 0 || texels.width <= 0 ||
                    texels.height <= 0) {
                    continue;
                }
                quads.Add({local, texels});
            }
        }
        return quads;
    }
    // The spare length is split by the pivot, which keeps the pivot point in place. A square
    // sprite in a 200 × 100 rect with pivot 0.5 gets width 100, and x moves from -100 to -50,
    // again -0.5 × width.
    if (preserveAspect && t.width > 0 && t.height > 0 && r.width > 0 && r.height > 0) {
        const float spriteAspect = t.width / t.height;
        const Vec2 pivot = rectTransform().Pivot();
        if (r.width / r.height > spriteAspect) {
            const float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    quads.Add({r, t});
    return quads;
}

void Image::Render(Renderer& renderer, const DrawState& state) {
    const Color c = DrawColor(state);
    // A fully transparent image draws no quad, so DrawnBounds reports an empty rect for it.
    if (c.a <= 0.0f) return;
    const Quads quads = PiecesOf(state.placed ? state.placed->rect : rectTransform().GetRect());
    if (!sprite) {
        for (const Quad& q : quads) DrawLocalQuad(renderer, state, nullptr, Rect{}, q.local, c);
        return;
    }
    const float naturalW = static_cast<float>(sprite->Width());
    const float naturalH = static_cast<float>(sprite->Height());
    // Also guards the divisions by the natural size below.
    if (naturalW <= 0 || naturalH <= 0 || quads.count == 0) return;

    // Ask for the texture at the size the texels land on screen: sliced
    // corners draw one texel per canvas unit, simple drawing stretches the
    // sprite's rect over the quad.
    const Vec2 ppu = PixelsPerUnit(state);
    float sx = ppu.x;
    float sy = ppu.y;
    // A sliced image whose sprite has no border comes back as one stretched quad and needs the
    // simple scale too. For example, 64 texels over 128 units at 2 pixels per unit give a scale of
    // 4, so a sprite 64 wide asks for a texture 256 wide.
    if (type != Type::Sliced || quads.count == 1) {
        const Quad& q = quads.items[0];
        sx = q.texels.width > 0 ? q.local.width * ppu.x / q.texels.width : ppu.x;
        sy = q.texels.height > 0 ? q.local.height * ppu.y / q.texels.height : ppu.y;
    }
    // At least one pixel, since a tiny or zero scale would round to 0.
    const int texW = std::max(1, static_cast<int>(std::lround(naturalW * sx)));
    const int texH = std::max(1, static_cast<int>(std::lround(naturalH * sy)));
    const Texture* texture = sprite->TextureFor(renderer, texW, texH);
    if (!texture) return;
    // Taken from the texture's real size, so the source rects fit even if it differs from the size
    // asked for.
    const float kx = static_cast<float>(texture->Width()) / naturalW;
    const float ky = static_cast<float>(texture->Height()) / naturalH;
    for (const Quad& q : quads) {
        // Flips y: with a natural height of 100, texels at y 0 and height 20 are the bottom strip,
        // which starts at 80 when counted from the top.
        const Rect source{q.texels.x * kx, (naturalH - q.texels.y - q.texels.height) * ky,
                          q.texels.width * kx, q.texels.height * ky};
        DrawLocalQuad(renderer, state, texture, source, q.local, c);
    }
}

std::size_t Image::LookKey() const {
    Digest d;
    // The sprite counts by address; its rect and border are added below, so editing them on the
    // same sprite changes the key as well.
    d.Add(sprite.get())
        .Add(static_cast<std::uint64_t>(type))
        .Add(static_cast<std::uint64_t>(preserveAspect));
    if (sprite) {
        d.Add(sprite->rect.x).Add(sprite->rect.y).Add(sprite->rect.width).Add(sprite->rect.height);
        d.Add(sprite->border.left)
            .Add(sprite->border.bottom)
            .Add(sprite->border.right)
            .Add(sprite->border.top);
    }
    return d.Value();
}

}  // namespace platform

/*
 * Lays out a label and draws it as one textured quad per segment. Place picks the face for the
 * on-screen scale, has TextLayout break the runs in pixels, and converts the line origins to
 * canvas units; Render repeats this on each visible draw. Style numbers that a subclass puts into
 * Runs come back to its StyleColor when the segments are drawn.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Digest.h"
#include "platform/ui/RectTransform.h"

namespace platform {

std::vector<TextRun> Text::Runs() const {
    return {{text, 0}};
}

Color Text::StyleColor(int, Color base) const {
    return base;
}

std::optional<Text::Placement> Text::Place() const {
    Placement placement;
    placement.pixelsPerUnit = PixelsPerUnit();
    const Vec2 ppu = placement.pixelsPerUnit;
    // Both scales are divisors below, so a zero or negative one gives no placement.
    if (ppu.x <= 0.0f || ppu.y <= 0.0f) return std::nullopt;
    // Rounded to a whole pixel size and kept at 1 or more: fontSize 14 at 1.5 pixels per unit asks
    // for 21.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * ppu.y)));
    placement.face = Font::Get(font, pixelSize);
    if (!placement.face) return std::nullopt;

    const Rect r = rectTransform().GetRect();
    const Font& face = *placement.face;
    const auto measure = [&face](std::string_view s) { return face.Measure(s).x; };
    std::optional<float> wrap;
    if (wordWrap) wrap = std::max(0.0f, r.width * ppu.x);
    placement.lines = TextLayout::Build(Runs(), measure, wrap);

    placement.lineHeight = static_cast<float>(face.LineHeight()) * lineSpacing / ppu.y;
    const float blockHeight = placement.lineHeight * static_cast<float>(placement.lines.size());
    const AnchorFractions align = FractionsOf(alignment);
    // Local y grows upwards. In a rect 100 high, a block of 40 with middle alignment starts 30
    // below the top edge. A block taller than the rect makes the difference negative, so lower
    // alignment overflows at the top.
    const float top = r.y + r.height - (r.height - blockHeight) * align.fromTop;
    for (std::size_t i = 0; i < placement.lines.size(); ++i) {
        const float width = placement.lines[i].width / ppu.x;
        placement.lineOrigins.push_back({r.x + (r.width - width) * align.x,
                                         top - placement.lineHeight * static_cast<float>(i)});
    }
    return placement;
}

void Text::Render(Renderer& renderer, const DrawState& state) {
    const Color base = DrawColor(state);
    if (base.a <= 0.0f || text.empty()) return;
    const std::optional<Placement> placement = Place();
    if (!placement) return;
    const Vec2 ppu = placement->pixelsPerUnit;
    for (std::size_t i = 0; i < placement->lines.size(); ++i) {
        const Vec2 origin = placement->lineOrigins[i];
        for (const TextLayout::Segment& segment : placement->lines[i].segments) {
            const Texture* texture = placement->face->Run(renderer, segment.text);
            if (!texture) continue;
            const float w = static_cast<float>(texture->Width()) / ppu.x;
            const float h = static_cast<float>(texture->Height()) / ppu.y;
            // The origin is the line's top-left corner, while the quad's y is its bottom edge,
            // hence the minus h.
            const Rect local{origin.x + segment.x / ppu.x, origin.y - h, w, h};
            const Rect source{0.0f, 0.0f, static_cast<float>(texture->Width()),
                              static_cast<float>(texture->Height())};
            DrawLocalQuad(renderer, state, texture, source, local, StyleColor(segment.style, base));
        }
    }
}

std::size_t Text::LookKey() const {
    // RichText's markup is in `text` too.
    Digest d;
    d.Add(text).Add(font).Add(fontSize).Add(static_cast<std::uint64_t>(alignment));
    d.Add(static_cast<std::uint64_t>(wordWrap)).Add(lineSpacing);
    return d.Value();
}

}  // namespace platform

/*
 * Feeds a label's parsed markup to the text drawing code and finds the link under a screen point.
 * Runs, StyleColor and FindLink all go through Parsed, so the style numbers they exchange index
 * one shared styles list while `text` stays the same.
 */
#include "platform/ui/RichText.h"

#include "platform/ui/RectTransform.h"

namespace platform {

// The reference points into the cache: a call made after `text` has changed overwrites what it
// refers to.
const RichTextMarkup::Parsed& RichText::Parsed() const {
    if (!_hasParsed || _parsedText != text) {
        _parsed = RichTextMarkup::Parse(text);
        _parsedText = text;
        _hasParsed = true;
    }
    return _parsed;
}

std::vector<TextRun> RichText::Runs() const {
    return Parsed().runs;
}

Color RichText::StyleColor(int style, Color base) const {
    const auto& styles = Parsed().styles;
    if (style < 0 || style >= static_cast<int>(styles.size()) || !styles[style].color) return base;
    const Color c = *styles[style].color;
    // A span alpha of 0.5 on a base alpha of 0.5 gives 0.25, so fading the label fades its spans.
    return {c.r, c.g, c.b, c.a * base.a};
}

std::optional<std::string> RichText::FindLink(Vec2 screenPoint) {
    const std::optional<Vec2> local = rectTransform().ScreenToLocal(screenPoint);
    if (!local) return std::nullopt;
    const std::optional<Placement> placement = Place();
    if (!placement) return std::nullopt;
    const auto& styles = Parsed().styles;
    for (std::size_t i = 0; i < placement->lines.size(); ++i) {
        const Vec2 origin = placement->lineOrigins[i];
        for (const TextLayout::Segment& segment : placement->lines[i].segments) {
            if (segment.style < 0 || segment.style >= static_cast<int>(styles.size())) continue;
            const auto& link = styles[segment.style].link;
            if (!link) continue;
            // Segment x and width are divided by pixelsPerUnit to reach local units. The line
            // origin is the box's top edge, hence the step down by lineHeight.
            const Rect box{origin.x + segment.x / placement->pixelsPerUnit.x,
                           origin.y - placement->lineHeight,
                           segment.width / placement->pixelsPerUnit.x, placement->lineHeight};
            if (box.Contains(*local)) return link;
        }
    }
    return std::nullopt;
}

}  // namespace platform

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/TextLayout.h"

namespace platform {

class Font;

// A label: `text` (UTF-8) in `font` at fontSize canvas units, tinted by
// `color`, placed in the rect by `alignment`; with wordWrap it breaks
// between words to fit the rect's width, and always at '\n'. Lines are the
// font's line height × lineSpacing apart. The face is opened at fontSize ×
// the on-screen scale in pixels, so text stays crisp on any screen. Text
// that does not fit the rect's height overflows it. Main thread only.
class Text : public Graphic {
  public:
    static constexpr const char* DEFAULT_FONT = "fonts/DejaVuSans";
    static constexpr const char* BOLD_FONT = "fonts/DejaVuSans-Bold";

    std::string text;
    std::string font = DEFAULT_FONT;
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    float lineSpacing = 1.0f;

    void Render(Renderer& renderer, const DrawState& state) override;
    std::size_t LookKey() const override;

    // The text laid out in the rect: lines with their segments (pixel
    // widths), each line's top-left corner in local canvas units, and the
    // pixels per canvas unit it was laid out at.
    struct Placement {
        std::shared_ptr<Font> face;
        std::vector<TextLayout::Line> lines;
        std::vector<Vec2> lineOrigins;
        Vec2 pixelsPerUnit;
        float lineHeight = 0.0f;  // canvas units
    };
    // nullopt when the font cannot be opened.
    std::optional<Placement> Place() const;

  protected:
    // The styled runs to lay out; a plain label is one run of style 0.
    virtual std::vector<TextRun> Runs() const;
    // The colour of text in `style` for the label's drawn colour `base`.
    virtual Color StyleColor(int style, Color base) const;
};

}  // namespace platform

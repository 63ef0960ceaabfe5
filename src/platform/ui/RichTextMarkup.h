#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/ui/TextLayout.h"

namespace platform {

// The markup of rich text labels:
//
//   <link=ID>…</link>     a link; ID runs to the '>' (quotes around it are
//                         dropped); links do not nest (a new one ends the last)
//   <#rrggbb>…</color>    a colour (also <#rrggbbaa>); colours nest
//   <color=#rrggbb>       the same
//
// Everything else, including a tag that is not one of these or has a bad
// colour, is plain text; in it "&amp;", "&lt;" and "&gt;" stand for "&", "<"
// and ">". A closing tag with nothing open is dropped. Tags
// left open run to the end of the text. Any thread.
class RichTextMarkup {
  public:
    struct Style {
        std::optional<Color> color;  // none: the label's own colour
        std::optional<std::string> link;
        bool operator==(const Style&) const = default;
    };
    struct Parsed {
        // Runs of visible text; a run's style indexes `styles`.
        std::vector<TextRun> runs;
        std::vector<Style> styles;
        // The visible text without the tags.
        std::string PlainText() const;
    };

    static Parsed Parse(std::string_view markup);
    // "#rrggbb" or "#rrggbbaa" (the '#' optional); nullopt otherwise.
    static std::optional<Color> ParseColor(std::string_view hex);
};

}  // namespace platform

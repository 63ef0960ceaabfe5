#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A piece of text in one style (an index the caller gives meaning to: a
// colour, a link).
struct TextRun {
    std::string text;
    int style = 0;
};

// Breaks styled text into lines: at each '\n', and, with a wrap width,
// between words (at spaces) so that no line is wider than the width; a word
// wider than the width on its own is broken between characters. Spaces at a
// wrapped line's end are dropped. Pixel units throughout; `measure` gives
// the width of a text on one line. Any thread (it only calls `measure`).
class TextLayout {
  public:
    struct Segment {
        std::string text;
        int style = 0;
        float x = 0.0f;  // from the line's start
        float width = 0.0f;
    };
    struct Line {
        std::vector<Segment> segments;  // adjacent segments differ in style
        float width = 0.0f;
    };
    using Measure = std::function<float(std::string_view)>;

    static std::vector<Line> Build(const std::vector<TextRun>& runs, const Measure& measure,
                                   std::optional<float> wrapWidth);
};

}  // namespace platform

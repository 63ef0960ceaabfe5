/*
 * Parses colour and link markup into runs of text, each pointing by index into a list of distinct
 * styles. Parse splits the input at angle brackets and feeds a Parser, whose Tag changes the
 * current colour and link and whose Text stamps them on the characters that follow. Whatever is
 * not recognised as a tag goes through Text as well, so malformed markup stays visible instead of
 * failing.
 */
#include "platform/ui/RichTextMarkup.h"

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one pair of matching quotes; a lone quote or a mismatched pair is left as it is.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// "&amp;", "&lt;" and "&gt;" as the characters they stand for, so text
// that holds them can be written without making markup; any other "&" is
// itself.
std::string Unescape(std::string_view text) {
    static constexpr std::pair<std::string_view, char> ENTITIES[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, c] : ENTITIES) {
                if (text.substr(i).starts_with(entity)) {
                    out += c;
                    // One less than the entity's length, as the loop adds the last step. Output is
                    // not scanned again, so "&amp;lt;" ends as "&lt;" and not as "<".
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i];
    }
    return out;
}

// Holds the state between tags: colours form a stack, so closing one returns to the colour around
// it, while there is only one current link.
class Parser {
  public:
    RichTextMarkup::Parsed parsed;

    void Text(std::string_view markup) {
        if (markup.empty()) return;
        const std::string text = Unescape(markup);
        const int style = StyleIndex();
        // Neighbouring pieces of equal style join into one run, for example around a rejected tag
        // or a colour that was opened and closed with nothing between.
        if (!parsed.runs.empty() && parsed.runs.back().style == style) {
            parsed.runs.back().text += text;
        } else {
            parsed.runs.push_back({text, style});
        }
    }

    // True when `tag` (without the brackets) is markup and was applied.
    bool Tag(std::string_view tag) {
        if (tag == "/color") {
            // A closing tag with nothing open is still consumed, so it does not show up as text.
            if (!_colors.empty()) _colors.pop_back();
            return true;
        }
        if (tag == "/link") {
            _link.reset();
            return true;
        }
        if (tag.starts_with("link=")) {
            // Replaces a link that is still open, and the closing tag then leaves none. The id is
            // kept as written: entities are decoded only in Text.
            _link = std::string(Unquote(tag.substr(5)));
            return true;
        }
        std::string_view hex;
        if (tag.starts_with("color=")) {
            hex = Unquote(tag.substr(6));
        } else if (tag.starts_with("#")) {
            // The leading # may stay, because ParseColor removes it; the color= form works with or
            // without it.
            hex = tag;
        } else {
            return false;
        }
        const std::optional<Color> color = RichTextMarkup::ParseColor(hex);
        // Nothing has been pushed yet, so a bad colour leaves the state alone and Parse prints the
        // tag.
        if (!color) return false;
        _colors.push_back(*color);
        return true;
    }

  private:
    // Runs only when there is text to style, so a tag pair around nothing adds no style. Styles
    // are only appended, which keeps the indices in earlier runs valid.
    int StyleIndex() {
        RichTextMarkup::Style style;
        if (!_colors.empty()) style.color = _colors.back();
        style.link = _link;
        for (std::size_t i = 0; i < parsed.styles.size(); ++i) {
            if (parsed.styles[i] == style) return static_cast<int>(i);
        }
        parsed.styles.push_back(style);
        return static_cast<int>(parsed.styles.size() - 1);
    }

    std::vector<Color> _colors;
    std::optional<std::string> _link;
};

}  // namespace

std::optional<Color> RichTextMarkup::ParseColor(std::string_view hex) {
    if (hex.starts_with("#")) hex.remove_prefix(1);
    // Eight hex digits fill the 32 bits of `value` exactly, so the loop below cannot overflow.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : hex) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return hex.size() == 6 ? Color::FromRgb(value) : Color::FromRgba(value);
}

RichTextMarkup::Parsed RichTextMarkup::Parse(std::string_view markup) {
    Parser parser;
    std::size_t i = 0;
    while (i < markup.size()) {
        const std::size_t open = markup.find('<', i);
        if (open == std::string_view::npos) {
            parser.Text(markup.substr(i));
            break;
        }
        parser.Text(markup.substr(i, open - i));
        const std::size_t close = markup.find('>', open + 1);
        if (close == std::string_view::npos) {
            parser.Text(markup.substr(open));
            break;
        }
        // A '<' inside the would-be tag starts the real one: the first is text.
        const std::size_t inner = markup.find('<', open + 1);
        // In "a < b <#ff0000>c" the first bracket is followed by another before any closing one,
        // so "< b " becomes text and parsing resumes at the real tag. As `inner` lies past `open`,
        // each such pass moves forward.
        if (inner != std::string_view::npos && inner < close) {
            parser.Text(markup.substr(open, inner - open));
            i = inner;
            continue;
        }
        const std::string_view tag = markup.substr(open + 1, close - open - 1);
        // A rejected tag is printed with its brackets.
        if (!parser.Tag(tag)) parser.Text(markup.substr(open, close - open + 1));
        i = close + 1;
    }
    return parser.parsed;
}

// Joins the runs in order, with tags gone and entities already decoded.
std::string RichTextMarkup::Parsed::PlainText() const {
    std::string text;
    for (const TextRun& run : runs) text += run.text;
    return text;
}

}  // namespace platform

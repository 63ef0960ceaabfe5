#include "platform/render/SvgSize.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// More attributes on the root than any picture of ours has: beyond this the
// rasteriser's parser may drop some, so the reading gives up.
constexpr int MAX_ROOT_ATTRIBUTES = 64;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the root element starts, past a byte-order mark, the XML declaration,
// processing instructions, comments, a DOCTYPE without an internal subset and
// whitespace; npos for anything else before it.
std::size_t RootStart(std::string_view doc) {
    std::size_t i = doc.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < doc.size()) {
        const std::string_view rest = doc.substr(i);
        std::size_t end = std::string_view::npos;
        if (IsSpace(doc[i])) {
            ++i;
            continue;
        }
        if (rest.starts_with("<?")) {
            end = doc.find("?>", i);
            if (end != std::string_view::npos) end += 2;
        } else if (rest.starts_with("<!--")) {
            end = doc.find("-->", i + 4);
            if (end != std::string_view::npos) end += 3;
        } else if (rest.starts_with("<!DOCTYPE")) {
            end = doc.find('>', i);
            if (end == std::string_view::npos ||
                doc.substr(i, end - i).find('[') != std::string_view::npos) {
                return std::string_view::npos;
            }
            end += 1;
        } else if (rest.starts_with("<")) {
            return i;
        }
        if (end == std::string_view::npos) return std::string_view::npos;
        i = end;
    }
    return std::string_view::npos;
}

// A plain decimal number ("16", "16.5", ".5", with a sign when `signed_`)
// at the front of `text`, which it consumes; nullopt for anything else.
std::optional<double> TakeNumber(std::string_view& text, bool signed_) {
    std::size_t n = 0;
    if (signed_ && n < text.size() && (text[n] == '-' || text[n] == '+')) ++n;
    bool digits = false;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n, digits = true;
    if (n < text.size() && text[n] == '.') {
        ++n;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n, digits = true;
    }
    if (!digits) return std::nullopt;
    double value = 0.0;
    // from_chars takes no leading '+'.
    const char* from = text.data() + (text[0] == '+' ? 1 : 0);
    if (std::from_chars(from, text.data() + n, value).ec != std::errc{}) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

// A length as the rasteriser counts it at its own size: whole pixels,
// rounded up from the single-precision value it keeps.
std::optional<int> Pixels(double value) {
    const float length = static_cast<float>(value);
    if (!(length > 0.0f) || !std::isfinite(length) || length > static_cast<float>(INT_MAX / 2))
        return std::nullopt;
    return static_cast<int>(std::ceil(length));
}

// width="16" or width="16px".
std::optional<int> Length(std::string_view value) {
    std::optional<double> number = TakeNumber(value, false);
    if (!number) return std::nullopt;
    if (value.starts_with("px")) value.remove_prefix(2);
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    if (!value.empty()) return std::nullopt;
    return Pixels(*number);
}

// viewBox="min-x min-y width height" (blanks or commas between): its width
// and height.
std::optional<SvgSize> ViewBoxSize(std::string_view value) {
    double numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const std::size_t gap = value.find_first_not_of(" \t\n\r,");
            if (gap == 0 || gap == std::string_view::npos) return std::nullopt;
            value.remove_prefix(gap);
        }
        std::optional<double> number = TakeNumber(value, true);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    if (value.find_first_not_of(" \t\n\r") != std::string_view::npos) return std::nullopt;
    std::optional<int> width = Pixels(numbers[2]);
    std::optional<int> height = Pixels(numbers[3]);
    if (!width || !height) return std::nullopt;
    return SvgSize{*width, *height};
}

}  // namespace

std::optional<SvgSize> ReadSvgSize(std::span<const std::uint8_t> document) {
    const std::string_view doc(reinterpret_cast<const char*>(document.data()), document.size());
    const std::size_t root = RootStart(doc);
    if (root == std::string_view::npos || !doc.substr(root).starts_with("<svg"))
        return std::nullopt;
    // The rasteriser takes the size from every <svg> element it meets, in
    // comments too, so only a document with the one is read here.
    if (doc.find("<svg", root + 4) != std::string_view::npos ||
        doc.substr(0, root).find("<svg") != std::string_view::npos) {
        return std::nullopt;
    }

    std::optional<std::string_view> width;
    std::optional<std::string_view> height;
    std::optional<std::string_view> viewBox;
    std::size_t i = root + 4;
    if (i >= doc.size() || !(IsSpace(doc[i]) || doc[i] == '>' || doc[i] == '/'))
        return std::nullopt;
    for (int attributes = 0;; ++attributes) {
        while (i < doc.size() && IsSpace(doc[i])) ++i;
        if (i >= doc.size()) return std::nullopt;
        if (doc[i] == '>' || doc.substr(i).starts_with("/>")) break;
        if (attributes == MAX_ROOT_ATTRIBUTES) return std::nullopt;
        const std::size_t nameEnd = doc.find_first_of("= \t\n\r>/\"'", i);
        if (nameEnd == std::string_view::npos || nameEnd == i) return std::nullopt;
        const std::string_view name = doc.substr(i, nameEnd - i);
        i = nameEnd;
        while (i < doc.size() && IsSpace(doc[i])) ++i;
        if (i >= doc.size() || doc[i] != '=') return std::nullopt;
        ++i;
        while (i < doc.size() && IsSpace(doc[i])) ++i;
        if (i >= doc.size() || (doc[i] != '"' && doc[i] != '\'')) return std::nullopt;
        const std::size_t valueEnd = doc.find(doc[i], i + 1);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        const std::string_view value = doc.substr(i + 1, valueEnd - i - 1);
        // The rasteriser's parser ends an element at the first '>', quoted or not.
        if (value.find_first_of("<>") != std::string_view::npos) return std::nullopt;
        i = valueEnd + 1;
        if (name == "width") width = value;
        if (name == "height") height = value;
        if (name == "viewBox") viewBox = value;
    }

    // A side the element does not give is the viewBox's.
    const std::optional<SvgSize> box = viewBox ? ViewBoxSize(*viewBox) : std::nullopt;
    auto side = [&box](const std::optional<std::string_view>& given,
                       int SvgSize::*ofBox) -> std::optional<int> {
        if (given) return Length(*given);
        if (box) return (*box).*ofBox;
        return std::nullopt;
    };
    const std::optional<int> w = side(width, &SvgSize::width);
    const std::optional<int> h = side(height, &SvgSize::height);
    if (!w || !h) return std::nullopt;
    return SvgSize{*w, *h};
}

bool SvgIsWhole(std::span<const std::uint8_t> document) {
    std::string_view doc(reinterpret_cast<const char*>(document.data()), document.size());
    for (;;) {
        const std::size_t last = doc.find_last_not_of(" \t\n\r");
        if (last == std::string_view::npos) return false;
        doc = doc.substr(0, last + 1);
        if (!doc.ends_with("-->")) break;
        const std::size_t comment = doc.rfind("<!--");
        if (comment == std::string_view::npos) return false;
        doc = doc.substr(0, comment);
    }
    if (doc.ends_with("</svg>")) return true;
    // <svg .../> and nothing in it: its tag is the last one.
    const std::size_t lastTag = doc.rfind('<');
    return doc.ends_with("/>") && lastTag != std::string_view::npos &&
           doc.substr(lastTag).starts_with("<svg");
}

}  // namespace platform

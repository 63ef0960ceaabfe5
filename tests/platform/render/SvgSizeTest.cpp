/*
 * Checks two quick readings of SVG text: the size a document declares and whether the document is
 * complete. A size that is returned must match the table and also the dimensions Bitmap::Decode
 * produces for the same bytes, so the quick reading cannot drift from the rasteriser. An empty
 * result means the size is left to the rasteriser, not that the document is invalid.
 */
#include "platform/render/SvgSize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"

namespace {

using platform::Bitmap;
using platform::ReadSvgSize;
using platform::SvgIsWhole;
using platform::SvgSize;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::string NS = "xmlns='http://www.w3.org/2000/svg'";
// Closes the root element too, so the table entries only open it. The shape is smaller than every
// size expected below, so a size taken from the shapes would not pass for a declared one.
const std::string BODY = "<rect x='1' y='1' width='4' height='3' fill='#f00'/></svg>";

TEST(SvgSizeTest, ReadsWhatTheRasteriserDrawsAtItsOwnSize) {
    struct Case {
        const char* what;
        std::string document;
        std::optional<SvgSize> size;
    };
    // Fractions go up, so 16.5 × 12.25 becomes 17 × 13. A missing height is taken from the viewBox
    // unscaled: width 32 with a 64 × 48 viewBox gives 32 × 48, not 32 × 24. Of the viewBox only
    // the last two numbers count, so an origin of -5,-5 changes nothing.
    const Case cases[] = {
        {"width and height", "<svg " + NS + " width='16' height='12'>" + BODY, SvgSize{16, 12}},
        {"px", "<svg " + NS + " width=\"16px\" height=\"12px\">" + BODY, SvgSize{16, 12}},
        {"fractions round up", "<svg " + NS + " width='16.5' height='12.25'>" + BODY,
         SvgSize{17, 13}},
        {"viewBox only", "<svg " + NS + " viewBox='0 0 40 30'>" + BODY, SvgSize{40, 30}},
        {"viewBox with commas and an origin", "<svg " + NS + " viewBox='-5,-5, 20,10'>" + BODY,
         SvgSize{20, 10}},
        {"width given, height from the viewBox",
         "<svg " + NS + " width='32' viewBox='0 0 64 48'>" + BODY, SvgSize{32, 48}},
        {"width and height win over the viewBox",
         "<svg " + NS + " width='20' height='10' viewBox='0 0 64 48'>" + BODY, SvgSize{20, 10}},
        {"prolog, comments and blanks",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a picture -->\n"
         "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x.dtd'>\n<svg\n  " +
             NS + "\n  width = '24' height='8' >" + BODY,
         SvgSize{24, 8}},
        // What this reading is not sure of is left to the rasteriser.
        {"other units", "<svg " + NS + " width='10mm' height='10mm'>" + BODY, std::nullopt},
        {"percent", "<svg " + NS + " width='100%' height='100%' viewBox='0 0 8 8'>" + BODY,
         std::nullopt},
        {"no size at all", "<svg " + NS + ">" + BODY, std::nullopt},
        {"a zero width", "<svg " + NS + " width='0' height='8' viewBox='0 0 8 8'>" + BODY,
         std::nullopt},
        {"a nested svg",
         "<svg " + NS + " width='16' height='16'><svg width='4' height='4'/>" + BODY, std::nullopt},
        {"an svg in a comment first",
         "<!-- <svg width='4' height='4'> --><svg " + NS + " width='16' height='16'>" + BODY,
         std::nullopt},
        {"an exponent", "<svg " + NS + " width='1e1' height='8'>" + BODY, std::nullopt},
        {"an unclosed root tag", "<svg " + NS + " width='16' height='16'", std::nullopt},
        {"not svg", "<html width='16' height='16'></html>", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = Bytes(c.document);
        const std::optional<SvgSize> size = ReadSvgSize(bytes);
        EXPECT_EQ(size, c.size);
        // Without a size there is nothing to compare, and nothing is claimed about how the
        // rasteriser handles the document.
        if (!size) continue;
        const std::optional<Bitmap> drawn = Bitmap::Decode(bytes, c.what);
        ASSERT_TRUE(drawn.has_value());
        // The inner parentheses are needed because the preprocessor would split the macro's
        // arguments at the comma inside the braces.
        EXPECT_EQ((SvgSize{drawn->Width(), drawn->Height()}), *size);
    }
}

TEST(SvgSizeTest, ADocumentCutShortIsNotWhole) {
    struct Case {
        std::string document;
        bool whole;
    };
    // Whole means that the root itself is closed, by its end tag or by its own "/>"; blanks and
    // comments may follow. The fourth document also ends in "/>", but that closes the rect and
    // leaves the root open, so looking at the last characters alone is not enough.
    const Case cases[] = {
        {"<svg " + NS + " width='8' height='8'>" + BODY, true},
        {"<svg " + NS + " width='8' height='8'>" + BODY + "\n  <!-- made by hand -->\n", true},
        {"<svg " + NS + " width='8' height='8'/>\n", true},
        {"<svg " + NS + " width='8' height='8'><rect width='4' height='3'/>", false},
        {"<svg " + NS + " width='8' height='8'><rect width='4' hei", false},
        {"<svg " + NS + " width='8' height='8'></sv", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SvgIsWhole(Bytes(c.document)), c.whole) << c.document;
}

}  // namespace

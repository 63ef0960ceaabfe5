// Line breaking, the rich-text markup and the link hit test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/render/Font.h"
#include "platform/ui/RichText.h"
#include "platform/ui/RichTextMarkup.h"
#include "platform/ui/TextLayout.h"

namespace {

using platform::Color;
using platform::RichText;
using platform::RichTextMarkup;
using platform::TextLayout;
using platform::TextRun;

// Every byte is 10 pixels wide.
float Width(std::string_view s) {
    // The size of a string_view is in bytes, so a Cyrillic letter in UTF-8 counts as 20 pixels.
    return 10.0f * static_cast<float>(s.size());
}

// Joins the segments of each line and drops their styles, so a test can compare the line breaks
// alone.
std::vector<std::string> LineTexts(const std::vector<TextLayout::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string text;
        for (const auto& segment : line.segments) text += segment.text;
        out.push_back(text);
    }
    return out;
}

TEST(TextLayoutTest, BreaksBetweenWordsAtNewlinesAndInsideOverlongWords) {
    struct Case {
        const char* text;
        std::optional<float> wrap;
        std::vector<std::string> lines;
    };
    // "one two" takes 70 of the 75 pixels and the next word would pass them. An overlong word is
    // cut into pieces of 40 pixels, and "xy" can't join the rest "ij", since with the space that
    // makes 50. The Cyrillic word is exactly 120 wide, so a line may fill the whole width.
    const Case cases[] = {
        {"one two three", 75.0f, {"one two", "three"}},
        {"one two three", std::nullopt, {"one two three"}},
        {"a\n\nb", 100.0f, {"a", "", "b"}},
        {"abcdefghij xy", 40.0f, {"abcd", "efgh", "ij", "xy"}},
        {"Привет мир", 120.0f, {"Привет", "мир"}},  // 12 bytes, 6 letters: still one word a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LineTexts(TextLayout::Build({{c.text, 0}}, Width, c.wrap)), c.lines);
    }
}

TEST(TextLayoutTest, StylesStayOnTheirSegmentsAcrossLines) {
    const std::vector<TextRun> runs{{"see ", 0}, {"the policy", 1}, {" now", 0}};
    const auto lines = TextLayout::Build(runs, Width, 110.0f);
    // "see the" is 70 wide and adding " policy" would make 140, over the limit of 110, so the
    // break falls inside the styled run.
    ASSERT_EQ(LineTexts(lines), (std::vector<std::string>{"see the", "policy now"}));
    ASSERT_EQ(lines[0].segments.size(), 2u);
    EXPECT_EQ(lines[0].segments[1].text, "the");
    EXPECT_EQ(lines[0].segments[1].style, 1);
    // The segment starts after the four bytes of "see ", whose space belongs to the unstyled run.
    EXPECT_FLOAT_EQ(lines[0].segments[1].x, 40.0f);
    EXPECT_EQ(lines[1].segments[0].text, "policy");
    // The second half of the split run keeps style 1 on the new line.
    EXPECT_EQ(lines[1].segments[0].style, 1);
    EXPECT_FLOAT_EQ(lines[1].width, 100.0f);
}

TEST(RichTextMarkupTest, ParsesLinksAndColoursAndLeavesTheRestAsText) {
    const auto parsed = RichTextMarkup::Parse(
        "Read <link=https://example.org/p?a=1><#0099ff>the policy</color></link>. "
        "<color=#ff0000>red <b>bold?</b></color> 1 < 2 <#zz> </color>");
    // Tags the parser doesn't know, such as <b>, and a colour it can't read, <#zz>, stay as text.
    // The </color> at the end has nothing to close and disappears.
    EXPECT_EQ(parsed.PlainText(), "Read the policy. red <b>bold?</b> 1 < 2 <#zz> ");
    ASSERT_GE(parsed.runs.size(), 3u);
    // A run holds only an index into styles, where the link and the colour are kept.
    const auto& link = parsed.styles[parsed.runs[1].style];
    EXPECT_EQ(parsed.runs[1].text, "the policy");
    EXPECT_EQ(link.link, "https://example.org/p?a=1");
    EXPECT_EQ(link.color, Color::FromRgb(0x0099ff));
    EXPECT_FALSE(parsed.styles[parsed.runs[0].style].link);
    EXPECT_EQ(parsed.styles[parsed.runs[3].style].color, Color::FromRgb(0xff0000));
    // Eight digits carry alpha in the last two; a length of four is refused with an empty result.
    EXPECT_EQ(RichTextMarkup::ParseColor("#11223344"), Color::FromRgba(0x11223344));
    EXPECT_FALSE(RichTextMarkup::ParseColor("#1234"));
}

// Text escaped for markup shows as written: the three entities stand for
// their characters, a lone "&" is itself, and an escaped tag is no tag.
TEST(RichTextMarkupTest, EscapedCharactersShowAsThemselves) {
    struct Case {
        const char* markup;
        const char* plain;
    };
    const Case cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&lt;link=x&gt;not a link&lt;/link&gt;", "<link=x>not a link</link>"},
        {"&amp;lt; stays &amp;lt;", "&lt; stays &lt;"},
        {"R&B &am &", "R&B &am &"},
        {"<#ff0000>a &gt; b</color>", "a > b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        const auto parsed = RichTextMarkup::Parse(c.markup);
        EXPECT_EQ(parsed.PlainText(), c.plain);
        for (const auto& style : parsed.styles) EXPECT_FALSE(style.link);
    }
}

class RichTextTest : public uitest::UiFixture {};

TEST_F(RichTextTest, FindLinkAnswersOnlyOverTheLinkText) {
    platform::RectTransform* rt =
        Rect("body", canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 400}, {600, 200});
    auto* label = rt->gameObject().AddComponent<RichText>();
    label->fontSize = 24;
    label->text = "Please read <link=https://example.org/policy><#0099ff>our policy</color></link>";
    // Measuring with the font at the label's size finds where the link begins and ends, so the
    // test needs no fixed glyph widths.
    auto face = platform::Font::Get(platform::Text::DEFAULT_FONT, 24);
    ASSERT_NE(face, nullptr);
    const float before = face->Measure("Please read ").x;
    const float linkWidth = face->Measure("our policy").x;
    const float lineHeight = static_cast<float>(face->LineHeight());
    const float lineMiddle = 200 - lineHeight * 0.5f;  // upper left alignment
    // Takes a point relative to the label's lower left corner and adds that corner's place on the
    // canvas, (100, 400).
    const auto at = [&](float x, float y) { return label->FindLink(Screen({100 + x, 400 + y})); };

    // Probes 2 units inside either end of the link; the misses below lie 5 units outside, which
    // leaves room for rounding at the edges.
    EXPECT_EQ(at(before + 2, lineMiddle), "https://example.org/policy");
    EXPECT_EQ(at(before + linkWidth - 2, lineMiddle), "https://example.org/policy");
    EXPECT_FALSE(at(before - 5, lineMiddle));               // "read"
    EXPECT_FALSE(at(before + linkWidth + 5, lineMiddle));   // after it
    EXPECT_FALSE(at(before + 2, lineMiddle - lineHeight));  // the line below
}

}  // namespace

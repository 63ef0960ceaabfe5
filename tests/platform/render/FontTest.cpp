/*
 * Checks how Font hands out faces, measures text and turns it into textures. The fixture adds one
 * 24-pixel face to the software renderer, and its tests pass that renderer to Run, which returns a
 * cached texture or draws a new one. Allocation counts tell a cache hit from a redraw. The
 * FontGetTest cases need no renderer and look at file reading and failures.
 */
#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/render/RenderFixture.h"
#include "support/AllocationCounter.h"

namespace {

using platform::Bitmap;
using platform::Font;
using platform::Log;
using platform::Renderer;
using platform::Texture;
using platform::Vec2;

constexpr const char* REGULAR = "fonts/DejaVuSans";
constexpr const char* BOLD = "fonts/DejaVuSans-Bold";

class FontTest : public testutil::RenderFixture {
  protected:
    void SetUp() override {
        // The base makes the renderer, but an override does not run it by itself; without this
        // call `renderer` would stay null.
        RenderFixture::SetUp();
        font = Font::Get(REGULAR, 24);
        ASSERT_NE(font, nullptr);
    }

    // How many pixels of `texture` are mostly covered, and whether all of
    // them are white.
    std::pair<int, bool> Ink(const Texture& texture) {
        Bitmap pixels = Contents(texture);
        int covered = 0;
        bool white = true;
        for (int y = 0; y < pixels.Height(); ++y) {
            for (int x = 0; x < pixels.Width(); ++x) {
                testutil::Rgba p = testutil::PixelBytes(pixels, x, y);
                if (p[3] < 128) continue;
                ++covered;
                white = white && p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        }
        // With no covered pixel this gives {0, true}, so whiteness means something only together
        // with a count above zero.
        return {covered, white};
    }

    std::shared_ptr<Font> font;
};

TEST_F(FontTest, FacesAreSharedByNameAndSize) {
    EXPECT_EQ(Font::Get(REGULAR, 24), font);
    std::shared_ptr<Font> larger = Font::Get(REGULAR, 48);
    std::shared_ptr<Font> bold = Font::Get(BOLD, 24);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(larger, font);
    EXPECT_NE(bold, font);
    EXPECT_EQ(font->PixelSize(), 24);
    EXPECT_EQ(larger->PixelSize(), 48);
    EXPECT_GT(larger->LineHeight(), font->LineHeight());
    EXPECT_GT(font->Ascent(), 12);
    EXPECT_LT(font->Ascent(), font->LineHeight());
    EXPECT_GT(bold->Measure("Hello").x, font->Measure("Hello").x);
}

TEST_F(FontTest, LatinAndCyrillicRunsMatchTheirMeasure) {
    for (const char* text : {"Hello", "Привет", "Guitar: Гитара 123"}) {
        SCOPED_TRACE(text);
        const Vec2 size = font->Measure(text);
        // Five or more glyphs, and no more glyphs than bytes.
        EXPECT_GT(size.x, 24.0f * 0.3f * 5);
        // strlen counts UTF-8 bytes and a Cyrillic letter takes two, so the bound is 24 × 5 = 120
        // for "Hello" but 24 × 12 = 288 for the six letters of "Привет".
        EXPECT_LT(size.x, 24.0f * static_cast<float>(std::strlen(text)));
        EXPECT_GE(size.y, 24.0f);
        EXPECT_LE(size.y, 40.0f);

        const Texture* run = font->Run(*renderer, text);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->Width(), static_cast<int>(size.x));
        EXPECT_EQ(run->Height(), static_cast<int>(size.y));
        auto [covered, white] = Ink(*run);
        EXPECT_GT(covered, 20);  // glyphs were drawn
        EXPECT_TRUE(white);
    }
    // Twice the size, about twice the width.
    const float small = font->Measure("Привет").x;
    const float large = Font::Get(REGULAR, 48)->Measure("Привет").x;
    // Glyph widths can be rounded at each size, so the ratio may lie anywhere from 1.85 to 2.15.
    EXPECT_NEAR(large / small, 2.0f, 0.15f);
}

TEST_F(FontTest, EmptyTextHasNoRunButAHeight) {
    EXPECT_EQ(font->Run(*renderer, ""), nullptr);
    const Vec2 size = font->Measure("");
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_GT(size.y, 0.0f);
}

TEST_F(FontTest, RunsAreCachedByTextLeastRecentlyUsedFirst) {
    const Texture* hello = font->Run(*renderer, "hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_NE(font->Run(*renderer, "world"), hello);
    {
        testutil::AllocationCounter allocations;
        EXPECT_EQ(font->Run(*renderer, "hello"), hello);
        EXPECT_EQ(allocations.Count(), 0) << "a cached run is not rendered again";
    }

    // Fill the cache exactly, use "hello", then go past by two.
    for (int i = 0; i < Font::MAX_RUNS - 2; ++i) font->Run(*renderer, "a" + std::to_string(i));
    {
        testutil::AllocationCounter allocations;
        // This hit also makes "hello" the newest run. Without that the oldest would be "world",
        // "hello", "a0" in that order, and "two more" would evict "hello".
        EXPECT_EQ(font->Run(*renderer, "hello"), hello);
        EXPECT_EQ(allocations.Count(), 0);
    }
    font->Run(*renderer, "one more");  // evicts "world", the least recently used
    font->Run(*renderer, "two more");  // evicts "a0"
    {
        testutil::AllocationCounter allocations;
        EXPECT_EQ(font->Run(*renderer, "hello"), hello);
        EXPECT_EQ(allocations.Count(), 0);
    }
    testutil::AllocationCounter allocations;
    // The pointer cannot prove a redraw, since a new texture may get a freed one's address; the
    // allocation count can.
    const Texture* world = font->Run(*renderer, "world");
    ASSERT_NE(world, nullptr);
    EXPECT_GT(allocations.Count(), 0) << "an evicted run is rendered again";
}

TEST_F(FontTest, RunsAreMadeAgainForANewRenderer) {
    const Texture* first = font->Run(*renderer, "again");
    ASSERT_NE(first, nullptr);
    // The old renderer goes before the new one is made, so both may have the same address, and an
    // address alone cannot show which of them a run was made for.
    renderer.reset();
    auto next = Renderer::Software(32, 32);
    const Texture* second = font->Run(*next, "again");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Owner(), next.get());
    EXPECT_NE(second->Sdl(), nullptr);
    // Ink draws through the fixture's renderer, which must be the one that owns `second`. Moving
    // the unique_ptr leaves the renderer itself in place, so its textures are unaffected.
    renderer = std::move(next);  // for the fixture's helpers
    EXPECT_GT(Ink(*second).first, 5);
}

TEST(FontGetTest, TheSizesOfOneFaceShareTheBytesReadOnce) {
    testutil::TempDir dir;
    // The real face has to be found before SetRoot turns lookups to the temporary folder.
    const std::filesystem::path file = platform::Resources::Find(REGULAR).value();
    std::filesystem::create_directories(dir.Path() / "fonts");
    std::filesystem::copy_file(file, dir.Path() / "fonts" / "Face.ttf");
    platform::Resources::SetRoot(dir.Path());
    std::shared_ptr<Font> small = Font::Get("fonts/Face", 11);
    std::filesystem::remove(dir.Path() / "fonts" / "Face.ttf");
    // The file is gone: only the bytes the first size read can open this one.
    std::shared_ptr<Font> large = Font::Get("fonts/Face", 37);
    // The root is put back before the assertions, as a failed ASSERT returns at once and would
    // leave later tests looking in the temporary folder.
    platform::Resources::SetRoot({});
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(large->Measure("Hello").x, small->Measure("Hello").x);
}

TEST(FontGetTest, FailuresAreLoggedWithTheAssetName) {
    struct Case {
        const char* name;
        int size;
    };
    // The second case names a face that opens at 24, so only the size 0 is at fault, and a
    // remembered failure must not block the name at other sizes.
    const Case cases[] = {{"fonts/NoSuchFace", 20}, {REGULAR, 0}, {"fonts/LICENSE-DejaVu", 20}};
    for (const Case& c : cases) {
        Log::Capture log;
        EXPECT_EQ(Font::Get(c.name, c.size), nullptr) << c.name;
        EXPECT_TRUE(log.Contains({c.name})) << c.name;
        // Text asks again on every draw: the fault is not logged again.
        const std::size_t lines = log.Lines().size();
        for (int frame = 0; frame < 60; ++frame) EXPECT_EQ(Font::Get(c.name, c.size), nullptr);
        EXPECT_EQ(log.Lines().size(), lines) << c.name;
    }
}

}  // namespace

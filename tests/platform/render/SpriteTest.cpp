/*
 * Checks a sprite's way from image to texture: loading by asset name, reading alpha, rasterising
 * SVG and caching textures for a renderer. The fixture writes good and damaged assets into a
 * temporary directory and makes it the resource root, so the names given to Sprite::Load resolve
 * there. Bitmaps are expected to keep one texture whatever size is asked, while an SVG gets one
 * for each size step. Results are read back as pixels, texture sizes, a running count of decoded
 * pixels, captured log lines and allocation counts.
 */
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/render/RenderFixture.h"
#include "support/AllocationCounter.h"

namespace {

using platform::Bitmap;
using platform::Log;
using platform::Rect;
using platform::Renderer;
using platform::Resources;
using platform::Sprite;
using platform::Texture;
using testutil::PixelBytes;
using testutil::Rgba;

// 16 × 16, the left half opaque red.
const char* const HALF_RED_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<rect x='0' y='0' width='8' height='16' fill='#ff0000'/></svg>";
// 32 × 16, all blue.
const char* const WIDE_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='16'>"
    "<rect x='0' y='0' width='32' height='16' fill='#0000ff'/></svg>";

class SpriteTest : public testutil::RenderFixture {
  protected:
    void SetUp() override {
        // The base set-up goes first. An ASSERT that fails further down makes gtest skip the test
        // body, but TearDown still runs.
        RenderFixture::SetUp();
        Bitmap dot = testutil::Solid(3, 2, {0, 255, 0, 255});
        // One transparent texel in the top left corner makes the image asymmetric, so a vertical
        // flip shows up in the alpha checks.
        dot.SetPixel(0, 0, {1.0f, 1.0f, 1.0f, 0.0f});
        ASSERT_TRUE(dot.SavePng(_dir.Path() / "dot.png"));
        _dir.Write("images/dot.png", testutil::ReadFile(_dir.Path() / "dot.png"));
        _dir.Write("images/half.svg", HALF_RED_SVG);
        _dir.Write("images/wide.svg", WIDE_SVG);
        _dir.Write("images/broken.png", "not a picture at all");
        // 80 characters keep the whole root tag and stop inside the rect, after y='0'. The size
        // can still be read from such a document, so a readable size alone must not make the load
        // succeed.
        _dir.Write("images/cut.svg", std::string(HALF_RED_SVG).substr(0, 80));
        // No size in the document: the rasteriser takes it from the shapes.
        _dir.Write("images/shapes.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg'>"
                   "<rect x='0' y='0' width='10' height='6' fill='#00f'/></svg>");
        // Set through a static call, so the root outlives this fixture object and TearDown has to
        // put it back.
        Resources::SetRoot(_dir.Path());
    }
    // Runs before _dir is destroyed, so the root stops naming the directory while it still exists.
    void TearDown() override { Resources::SetRoot({}); }

    // gtest builds a new fixture for each test, so no test sees files written by another.
    testutil::TempDir _dir;
};

// A plain TEST, since no renderer or asset is needed. It has its own suite name because gtest does
// not allow TEST and TEST_F to share one.
TEST(SpriteAlphaTest, CountsRowsFromTheBottom) {
    // Rows from the top: alpha 10, 20, 30 (two columns, the right one opaque).
    Bitmap image(2, 3);
    for (int y = 0; y < 3; ++y) {
        image.SetPixel(0, y, {1.0f, 1.0f, 1.0f, (10.0f + 10.0f * static_cast<float>(y)) / 255.0f});
        image.SetPixel(1, y, {1.0f, 1.0f, 1.0f, 1.0f});
    }
    std::shared_ptr<Sprite> sprite = Sprite::FromImage(image, {1, 2, 3, 4});
    EXPECT_EQ(sprite->rect, (Rect{0, 0, 2, 3}));
    EXPECT_EQ(sprite->border, (Sprite::Border{1, 2, 3, 4}));
    struct Case {
        int u;
        int v;
        float alpha;
    };
    // Alpha counts v upwards while SetPixel counts y downwards: in this image of height 3, v 0
    // reads y 2 and gives 30/255. One step outside on any of the four sides gives 0 rather than a
    // clamped edge value.
    const Case cases[] = {
        {0, 0, 30.0f / 255.0f}, {0, 1, 20.0f / 255.0f}, {0, 2, 10.0f / 255.0f}, {1, 0, 1.0f},
        {-1, 0, 0.0f},          {2, 0, 0.0f},           {0, 3, 0.0f},           {0, -1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(sprite->Alpha(c.u, c.v), c.alpha) << "u " << c.u << " v " << c.v;
}

TEST_F(SpriteTest, LoadsPngAndSvgAssetsWithOrWithoutTheirExtension) {
    for (const char* name : {"images/dot", "images/dot.png"}) {
        std::shared_ptr<Sprite> dot = Sprite::Load(name);
        ASSERT_NE(dot, nullptr) << name;
        // The name stays as it was asked for; an extension is neither added nor removed.
        EXPECT_EQ(dot->Name(), name);
        EXPECT_EQ(dot->rect, (Rect{0, 0, 3, 2}));
        EXPECT_EQ(PixelBytes(dot->Pixels(), 1, 1), (Rgba{0, 255, 0, 255}));
        // With a height of 2, v 1 is the upper row, y 0 in the bitmap.
        EXPECT_EQ(dot->Alpha(0, 1), 0.0f);  // the transparent top left texel
        EXPECT_EQ(dot->Alpha(0, 0), 1.0f);
    }
    std::shared_ptr<Sprite> half = Sprite::Load("images/half", {4, 0, 4, 0});
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Pixels().Width(), 16);
    EXPECT_EQ(half->Pixels().Height(), 16);
    EXPECT_EQ(half->border, (Sprite::Border{4, 0, 4, 0}));
    // Column 2 lies in the red half (0 to 7) and column 12 in the empty one, so the drawing is not
    // mirrored.
    EXPECT_EQ(half->Alpha(2, 8), 1.0f);
    EXPECT_EQ(half->Alpha(12, 8), 0.0f);
}

TEST_F(SpriteTest, AnSvgIsRasterisedAtItsOwnSizeOnlyWhenItsPixelsAreAskedFor) {
    // The counter is static and runs on across sprites and tests, so only the difference from this
    // value means anything.
    const std::uint64_t before = Bitmap::DecodedPixels();
    std::shared_ptr<Sprite> half = Sprite::Load("images/half");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Bitmap::DecodedPixels(), before);
    EXPECT_EQ(half->Width(), 16);
    EXPECT_EQ(half->Height(), 16);
    EXPECT_EQ(half->rect, (Rect{0, 0, 16, 16}));
    EXPECT_EQ(half->Alpha(2, 8), 1.0f);
    // Alpha is the first call that needs pixels. The total of 256 covers load, size, rect and
    // alpha together, so the image was rasterised exactly once.
    EXPECT_EQ(Bitmap::DecodedPixels(), before + 16 * 16);
    half->Pixels();
    EXPECT_EQ(Bitmap::DecodedPixels(), before + 16 * 16);  // kept

    std::shared_ptr<Sprite> shapes = Sprite::Load("images/shapes");
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->rect, (Rect{0, 0, 10, 6}));
    EXPECT_EQ(shapes->Pixels().Width(), 10);
}

TEST_F(SpriteTest, UnloadableAssetsAreLoggedByName) {
    for (const char* name : {"images/missing", "images/broken", "images/cut"}) {
        // A new capture for each name, so a message about an earlier asset cannot satisfy the
        // check for this one. It has to exist before Load is called.
        Log::Capture log;
        EXPECT_EQ(Sprite::Load(name), nullptr) << name;
        EXPECT_TRUE(log.Contains({name})) << name;
    }
}

TEST_F(SpriteTest, SvgIsRasterisedAtTheDrawnSizeRoundedToAStep) {
    std::shared_ptr<Sprite> half = Sprite::Load("images/half");
    std::shared_ptr<Sprite> wide = Sprite::Load("images/wide");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(wide, nullptr);
    struct Case {
        // Not owned: half and wide above hold the sprites for as long as the table is used.
        Sprite* sprite;
        int pixelWidth;
        int pixelHeight;
        int width;
        int height;
    };
    // The larger of the two axis scales picks the size, which is then rounded up to a step. For 50
    // × 20 on a 16 × 16 image the width decides, and 50 goes up to 56. For 100 the next power of
    // two is 128, an eighth of it is 16, and the result is 112. For the 32 × 16 image at 33 × 10,
    // 33 goes up to 40 and the height follows as 20.
    const Case cases[] = {
        {half.get(), 0, 0, 16, 16},  // natural size
        {half.get(), 16, 16, 16, 16},
        {half.get(), 10, 10, 16, 16},  // steps of 8 up to 64
        {half.get(), 3, 3, 8, 8},
        {half.get(), 50, 20, 56, 56},      // the more stretched axis decides
        {half.get(), 100, 100, 112, 112},  // then an eighth of the next power of two
        {half.get(), 300, 300, 320, 320},
        {half.get(), 100000, 10, 4096, 4096},  // capped
        {wide.get(), 64, 32, 64, 32},          // proportions kept, step on the longer side
        {wide.get(), 33, 10, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite->Name() + " at " + std::to_string(c.pixelWidth) + "x" +
                     std::to_string(c.pixelHeight));
        const Texture* texture = c.sprite->TextureFor(*renderer, c.pixelWidth, c.pixelHeight);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), c.width);
        EXPECT_EQ(texture->Height(), c.height);
    }
}

TEST_F(SpriteTest, SvgStaysCrispWhenDrawnLarge) {
    std::shared_ptr<Sprite> half = Sprite::Load("images/half");
    // The red half ends at x 8 of 16, which is x 32 of 64: column 31 is the last red one and 32
    // the first empty one. Enlarging a 16 pixel bitmap with filtering would blur that edge.
    const Texture* texture = half->TextureFor(*renderer, 64, 64);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->Width(), 64);
    Bitmap pixels = Contents(*texture);
    // The edge of the red half is one pixel sharp at the large size.
    EXPECT_EQ(PixelBytes(pixels, 31, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelBytes(pixels, 32, 32)[3], 0);
    EXPECT_EQ(PixelBytes(pixels, 0, 63), (Rgba{255, 0, 0, 255}));
}

TEST_F(SpriteTest, TheAskedSizeIsOfTheWholeImageWhateverItsRect) {
    std::shared_ptr<Sprite> half = Sprite::Load("images/half");
    // If the asked size were matched to this rect, the scale would be 64 / 8 and the texture 128
    // wide instead of 64.
    half->rect = {0, 0, 8, 16};  // the red half only
    const Texture* texture = half->TextureFor(*renderer, 64, 64);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 64);
    EXPECT_EQ(texture->Height(), 64);
}

TEST_F(SpriteTest, NearbySizesShareATextureAndEverySizeStaysCached) {
    std::shared_ptr<Sprite> half = Sprite::Load("images/half");
    const Texture* at100 = half->TextureFor(*renderer, 100, 100);
    // 100 and 105 both round up to 112 and share its texture; 120 rounds up to 128 and needs
    // another.
    EXPECT_EQ(half->TextureFor(*renderer, 105, 105), at100);
    EXPECT_NE(half->TextureFor(*renderer, 120, 120), at100);

    // Takes a call without any allocation as proof of a cache hit. The counter lives only around
    // TextureFor, so the trace and the expectation outside add nothing to it.
    auto cachedWithoutWork = [&](int size) {
        testutil::AllocationCounter allocations;
        half->TextureFor(*renderer, size, size);
        return allocations.Count() == 0;
    };
    // A picture shrinking to nothing passes through every size step below
    // its own; none of them is rasterised again when the next one shrinks.
    for (const int size : {40, 32, 24, 16, 8}) half->TextureFor(*renderer, size, size);
    // The entries for 100 and 128 rely on the calls at the top of this test: 100 maps to the 112
    // texture, and 128 was made by the request for 120.
    for (const int size : {100, 128, 40, 32, 24, 16, 8}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(cachedWithoutWork(size));
    }
}

TEST_F(SpriteTest, BitmapsUseOneTextureAtAnySize) {
    std::shared_ptr<Sprite> dot = Sprite::Load("images/dot");
    const Texture* texture = dot->TextureFor(*renderer, 3, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 3);
    // The same pointer is expected: a bitmap gains no detail from a larger texture, so scaling is
    // left to drawing.
    EXPECT_EQ(dot->TextureFor(*renderer, 300, 200), texture);
    EXPECT_EQ(Contents(*texture).Bytes(), dot->Pixels().Bytes());
}

TEST_F(SpriteTest, TexturesAreMadeAgainForANewRenderer) {
    std::shared_ptr<Sprite> dot = Sprite::FromImage(testutil::Solid(2, 2, {9, 8, 7, 255}));
    ASSERT_NE(dot->TextureFor(*renderer, 2, 2), nullptr);
    // The old renderer goes before the new one is made, while the sprite still remembers a texture
    // from it. The new renderer may even get the same address, so the contents are checked as well
    // as the owner.
    renderer.reset();
    renderer = Renderer::Software(8, 8);
    const Texture* texture = dot->TextureFor(*renderer, 2, 2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Owner(), renderer.get());
    EXPECT_EQ(PixelBytes(Contents(*texture), 1, 1), (Rgba{9, 8, 7, 255}));
}

TEST_F(SpriteTest, AnEmptyImageHasNoTextureAndSaysSoOnce) {
    std::shared_ptr<Sprite> empty = Sprite::FromImage(Bitmap());
    // Starts after the sprite is made, so only lines logged by the two TextureFor calls are
    // counted. Both return null, but just the first may log.
    Log::Capture log;
    EXPECT_EQ(empty->TextureFor(*renderer, 10, 10), nullptr);
    EXPECT_EQ(empty->TextureFor(*renderer, 10, 10), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace

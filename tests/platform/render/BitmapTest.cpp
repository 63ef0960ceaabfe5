/*
 * Exercises Bitmap in memory and through its file formats: size against buffer, float colours
 * against stored bytes, PNG saving and decoding, SVG drawing at a chosen size, and refusals.
 * Pixels are four RGBA bytes each, row after row, compared directly or through PixelBytes. Where a
 * message is expected, a Log::Capture is opened before the call that should log it.
 */
#include "platform/render/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Log.h"
#include "platform/app/TempDir.h"
#include "platform/render/RenderFixture.h"

namespace {

using platform::Bitmap;
using platform::Color;
using platform::Log;
using testutil::PixelBytes;
using testutil::Rgba;

std::vector<std::uint8_t> AsBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// 20 × 10 with its left half opaque red.
const char* const HALF_RED_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
    "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/></svg>";

TEST(BitmapTest, SizeAndPixelBufferMustAgree) {
    Bitmap blank(3, 2);
    EXPECT_EQ(blank.Width(), 3);
    EXPECT_EQ(blank.Height(), 2);
    EXPECT_EQ(blank.Bytes(), std::vector<std::uint8_t>(24, 0));

    struct Case {
        int width;
        int height;
        std::size_t bytes;
        bool empty;
    };
    // 15 and 17 miss the 16 bytes of a 2 × 2 image by one either way. For -2 × -2 the signs cancel
    // and 4 × 4 = 16 matches, so the sides need their own check. 2^20 × 2^20 pixels overflow
    // 32-bit arithmetic, where the product would wrap to 0.
    const Case cases[] = {
        {2, 2, 16, false},
        {2, 2, 15, true},
        {2, 2, 17, true},
        {0, 2, 0, true},
        {-2, -2, 16, true},
        {-1, 4, 0, true},
        {1 << 20, 1 << 20, 16, true},
    };
    for (const Case& c : cases) {
        Log::Capture log;
        Bitmap image(c.width, c.height, std::vector<std::uint8_t>(c.bytes, 7));
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " with " +
                     std::to_string(c.bytes) + " bytes");
        EXPECT_EQ(image.Empty(), c.empty);
        // Whatever the image claims, its buffer must be that large.
        EXPECT_EQ(image.Bytes().size(),
                  static_cast<std::size_t>(image.Width()) * image.Height() * 4);
        // A refusal that drops bytes must be logged; for 0 × 2 and -1 × 4 without bytes the test
        // demands no message.
        if (c.empty && c.bytes > 0) {
            EXPECT_TRUE(log.Contains({"bytes"}));
        }
    }
    EXPECT_TRUE(Bitmap(-3, 5).Empty());
}

TEST(BitmapTest, PixelsRoundAndClampAndIgnoreOutsideCoordinates) {
    Bitmap image(2, 2);
    image.SetPixel(1, 0, {1.0f, 0.5f, -0.2f, 2.0f});
    // Without a check on each axis these would hit real pixels: (2, 0) has index 0 × 2 + 2 = 2,
    // which is (0, 1), and (-1, 1) has index 1, which is (1, 0).
    image.SetPixel(2, 0, {1.0f, 1.0f, 1.0f, 1.0f});  // outside: nothing
    image.SetPixel(-1, 1, {1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(PixelBytes(image, 1, 0), (Rgba{255, 128, 0, 255}));
    EXPECT_EQ(PixelBytes(image, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelBytes(image, 0, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelBytes(image, 1, 1), (Rgba{0, 0, 0, 0}));

    Color c = image.Pixel(1, 0);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(image.Pixel(5, 5), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(image.Pixel(0, -1), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(BitmapTest, PngRoundTripKeepsStraightAlphaAndRowOrder) {
    testutil::TempDir dir;
    Bitmap image(3, 2);
    // The low alphas are the telling ones: premultiplied, {10, 20, 30, 0} would lose its colour
    // entirely and {200, 100, 50, 64} would shrink to about {50, 25, 13}.
    const Rgba values[6] = {{255, 0, 0, 255},   {0, 255, 0, 128}, {0, 0, 255, 1},
                            {200, 100, 50, 64}, {10, 20, 30, 0},  {255, 255, 255, 255}};
    for (int i = 0; i < 6; ++i)
        for (int ch = 0; ch < 4; ++ch)
            image.Bytes()[i * 4 + ch] = static_cast<std::uint8_t>(values[i][ch]);

    const auto file = dir / "round.png";
    ASSERT_TRUE(image.SavePng(file));
    std::string bytes = testutil::ReadFile(file);
    ASSERT_EQ(bytes.substr(1, 3), "PNG");

    std::optional<Bitmap> decoded = Bitmap::Decode(AsBytes(bytes), "round.png");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->Width(), 3);
    EXPECT_EQ(decoded->Height(), 2);
    // A colour under partial alpha must come back as written, not premultiplied.
    EXPECT_EQ(decoded->Bytes(), image.Bytes());
    // Asking for a size does not rescale a bitmap.
    std::optional<Bitmap> sized = Bitmap::Decode(AsBytes(bytes), "round.png", 30, 20);
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(sized->Width(), 3);
}

TEST(BitmapTest, SvgDecodesAtItsOwnSizeOrFittedToTheAskedSize) {
    struct Case {
        int askWidth;
        int askHeight;
        int width;
        int height;
    };
    // For 80 × 80 the smaller of 80 / 20 = 4 and 80 / 10 = 8 sets the scale.
    const Case cases[] = {
        {0, 0, 20, 10},    // its own size
        {40, 20, 40, 20},  // twice as large
        {80, 80, 80, 40},  // fitted, proportions kept
        {60, 0, 20, 10},   // only one side given: own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.askWidth) + "x" + std::to_string(c.askHeight));
        std::optional<Bitmap> image =
            Bitmap::Decode(AsBytes(HALF_RED_SVG), "half.svg", c.askWidth, c.askHeight);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->Width(), c.width);
        EXPECT_EQ(image->Height(), c.height);
        // The red edge falls between whole pixels at these widths, for example columns 19 and 20
        // of 40, so both neighbours can be compared exactly. On the clear half only alpha is
        // checked.
        const int y = c.height / 2;
        EXPECT_EQ(PixelBytes(*image, 1, y), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(PixelBytes(*image, c.width / 2 - 1, y), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(PixelBytes(*image, c.width / 2, y)[3], 0);
        EXPECT_EQ(PixelBytes(*image, c.width - 1, y)[3], 0);
    }
}

TEST(BitmapTest, UndecodableBytesAreLoggedWithTheirName) {
    // The last input starts with a correct PNG signature, so it passes a check of the first eight
    // bytes and must fail later.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {}, AsBytes("this is not a picture"), AsBytes("\x89PNG\r\n\x1a\n truncated")};
    for (const auto& bytes : inputs) {
        Log::Capture log;
        EXPECT_FALSE(Bitmap::Decode(bytes, "images/broken").has_value());
        EXPECT_TRUE(log.Contains({"images/broken"})) << "for " << bytes.size() << " bytes";
    }
}

TEST(BitmapTest, SaveFailuresAreReportedWithTheFile) {
    testutil::TempDir dir;
    {
        Log::Capture log;
        const auto file = dir / "no-such-folder" / "shot.png";
        EXPECT_FALSE(Bitmap(2, 2).SavePng(file));
        EXPECT_TRUE(log.Contains({file.string()}));
    }
    {
        Log::Capture log;
        const auto file = dir / "empty.png";
        // A bitmap without pixels has to be refused without leaving a file behind.
        EXPECT_FALSE(Bitmap().SavePng(file));
        EXPECT_TRUE(log.Contains({file.string(), "empty"}));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

}  // namespace

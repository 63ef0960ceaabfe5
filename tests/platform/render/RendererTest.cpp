#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/app/Log.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Texture.h"

namespace {

using platform::Bitmap;
using platform::Color;
using platform::Log;
using platform::Rect;
using platform::Renderer;
using platform::Texture;
using platform::Vec2;
using testutil::PixelBytes;
using testutil::Rgba;

using Corners = std::array<Vec2, 4>;

constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color GREEN{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color BLUE{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

Corners Square(float x, float y, float size) {
    return {{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}};
}

class RendererTest : public testutil::RenderFixture {
  protected:
    // 16 × 16 texels in four 8 × 8 blocks: red, green / blue, white (rows
    // from the top). Blocks rather than single texels, as textures filter
    // linearly. (SDL's software renderer maps a region of two texels or
    // fewer wrongly once it is turned, so tests avoid tiny regions.)
    std::unique_ptr<Texture> FourColours() {
        Bitmap image(16, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool left = x < 8;
                const bool top = y < 8;
                image.SetPixel(x, y, top ? (left ? RED : GREEN) : (left ? BLUE : WHITE));
            }
        }
        return Texture::FromImage(*renderer, image);
    }
};

TEST_F(RendererTest, ColourAndAlphaCombineAsStraightAlpha) {
    auto white = Texture::FromImage(*renderer, testutil::Solid(4, 4, {255, 255, 255, 255}));
    auto halfWhite = Texture::FromImage(*renderer, testutil::Solid(4, 4, {255, 255, 255, 128}));
    ASSERT_NE(white, nullptr);
    ASSERT_NE(halfWhite, nullptr);
    struct Case {
        const char* what;
        const Texture* texture;
        Color color;
        Rgba expected;
    };
    const Case cases[] = {
        {"plain half-transparent white", nullptr, WHITE.WithAlpha(0.5f), {128, 128, 128, 255}},
        {"white texture, half alpha", white.get(), WHITE.WithAlpha(0.5f), {128, 128, 128, 255}},
        {"half-transparent texture, opaque tint", halfWhite.get(), WHITE, {128, 128, 128, 255}},
        {"tinted texture", white.get(), {1.0f, 0.5f, 0.0f, 1.0f}, {255, 128, 0, 255}},
        {"plain colour", nullptr, {0.2f, 0.4f, 0.6f, 1.0f}, {51, 102, 153, 255}},
        {"tint and both alphas", halfWhite.get(), {1.0f, 0.0f, 1.0f, 0.5f}, {64, 0, 64, 255}},
        {"fully transparent", nullptr, RED.WithAlpha(0.0f), {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->Clear(BLACK);
        renderer->DrawQuad(c.texture, {0, 0, 4, 4}, Square(8, 8, 16), c.color);
        const Rgba inside = At(15, 15);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(inside[ch], c.expected[ch], 1) << "channel " << ch;
        EXPECT_GE(inside[3], 250);  // the software blender rounds the alpha it writes
        EXPECT_EQ(At(7, 15), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(At(24, 15), (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(RendererTest, SourceRectsPickTexelsWithYDown) {
    auto texture = FourColours();
    ASSERT_NE(texture, nullptr);
    renderer->DrawQuad(texture.get(), {0, 0, 16, 16}, Square(0, 0, 40), WHITE);
    EXPECT_EQ(At(10, 10), (Rgba{255, 0, 0, 255}));      // top left texel
    EXPECT_EQ(At(30, 10), (Rgba{0, 255, 0, 255}));      // top right
    EXPECT_EQ(At(10, 30), (Rgba{0, 0, 255, 255}));      // bottom left
    EXPECT_EQ(At(30, 30), (Rgba{255, 255, 255, 255}));  // bottom right

    // One block stretched over the whole quad.
    renderer->DrawQuad(texture.get(), {8, 0, 8, 8}, Square(44, 44, 16), WHITE);
    EXPECT_EQ(At(48, 48), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(56, 56), (Rgba{0, 255, 0, 255}));
    // The bottom half only, stretched: blue then white.
    renderer->Clear(BLACK);
    renderer->DrawQuad(texture.get(), {0, 8, 16, 8}, Square(0, 0, 64), WHITE);
    EXPECT_EQ(At(10, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(54, 54), (Rgba{255, 255, 255, 255}));
}

TEST_F(RendererTest, ASourceRectARoundingStepPastTheTextureStillDraws) {
    // Layout arithmetic in floats can end a source rect a hair beyond the
    // texture; the software renderer would refuse the whole quad.
    auto texture = FourColours();
    ASSERT_NE(texture, nullptr);
    renderer->DrawQuad(texture.get(), {8, 8, 8.0001f, 8.0001f}, Square(0, 0, 32), WHITE);
    EXPECT_EQ(At(16, 16), (Rgba{255, 255, 255, 255}));
}

TEST_F(RendererTest, QuadCornersGoTopLeftTopRightBottomRightBottomLeft) {
    // A diamond: the square turned 45 degrees about (32, 32).
    renderer->DrawQuad(nullptr, {}, {{{32, 8}, {56, 32}, {32, 56}, {8, 32}}}, RED);
    const Rgba red{255, 0, 0, 255};
    const Rgba black{0, 0, 0, 255};
    EXPECT_EQ(At(32, 32), red);
    EXPECT_EQ(At(32, 11), red);  // near each corner
    EXPECT_EQ(At(53, 32), red);
    EXPECT_EQ(At(32, 53), red);
    EXPECT_EQ(At(11, 32), red);
    EXPECT_EQ(At(12, 12), black);  // corners of the bounding box stay empty
    EXPECT_EQ(At(52, 12), black);
    EXPECT_EQ(At(52, 52), black);
    EXPECT_EQ(At(12, 52), black);

    // Turned 90 degrees clockwise: the texture's top edge lands on the right.
    auto texture = FourColours();
    renderer->Clear(BLACK);
    renderer->DrawQuad(texture.get(), {0, 0, 16, 16}, {{{40, 0}, {40, 40}, {0, 40}, {0, 0}}},
                       WHITE);
    EXPECT_EQ(At(30, 10), (Rgba{255, 0, 0, 255}));      // top left texel: screen top right
    EXPECT_EQ(At(30, 30), (Rgba{0, 255, 0, 255}));      // top right texel: bottom right
    EXPECT_EQ(At(10, 30), (Rgba{255, 255, 255, 255}));  // bottom right texel: bottom left
    EXPECT_EQ(At(10, 10), (Rgba{0, 0, 255, 255}));      // bottom left texel: top left
}

// A tinted picture over the whole target is drawn from a copy with the tint
// baked in once the draw repeats; every draw must give the bytes of SDL's
// own tinted draw, baked or not (translucent texels, a translucent tint, a
// quad short of the target or a clip keep the tinted draw).
TEST_F(RendererTest, ABakedTintDrawsTheBytesOfTheTintedDraw) {
    const auto picture = [](bool opaque) {
        Bitmap image(16, 16);
        const auto byte = [](int v) { return static_cast<float>(v % 256) / 255.0f; };
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.SetPixel(x, y,
                               {byte(x * 17), byte(y * 16 + 3), byte(x * y * 7 + 11),
                                opaque ? 1.0f : byte(255 - x * 9 - y * 4)});
        return image;
    };
    Bitmap background(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            background.SetPixel(
                x, y, {static_cast<float>(x) / 63.0f, static_cast<float>(y) / 63.0f, 0.5f, 1.0f});
    const Color dark{0.32f, 0.32f, 0.34f, 1.0f};
    struct Case {
        const char* what;
        bool opaque;
        Corners corners;
        Color tint;
        bool clipped;
    };
    const Case cases[] = {
        {"opaque, stretched over the target", true, Square(0, 0, 64), dark, false},
        {"opaque, past the target's edges", true, Square(-3.5f, -2.25f, 70.5f), dark, false},
        {"translucent texels", false, Square(0, 0, 64), dark, false},
        {"translucent tint", true, Square(0, 0, 64), dark.WithAlpha(0.5f), false},
        {"short of the target", true, Square(3, 3, 40), {0.9f, 0.1f, 0.5f, 1.0f}, false},
        {"clipped", true, Square(0, 0, 64), dark, true},
        {"turned", true, {{{40, 2}, {60, 40}, {22, 60}, {2, 22}}}, dark, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap image = picture(c.opaque);
        // What SDL draws with the tint as the vertex colour.
        auto reference = Renderer::Software(WIDTH, HEIGHT);
        auto refTexture = Texture::FromImage(*reference, image);
        auto refBackground = Texture::FromImage(*reference, background);
        ASSERT_NE(refTexture, nullptr);
        reference->Blit(*refBackground);
        if (c.clipped) reference->PushClip({4, 4, 50, 50});
        const SDL_Color tint{static_cast<Uint8>(std::lround(c.tint.r * 255)),
                             static_cast<Uint8>(std::lround(c.tint.g * 255)),
                             static_cast<Uint8>(std::lround(c.tint.b * 255)),
                             static_cast<Uint8>(std::lround(c.tint.a * 255))};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
            vertices[i] = {{c.corners[i].x, c.corners[i].y}, tint, {uv[i][0], uv[i][1]}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_EQ(SDL_RenderGeometry(reference->Sdl(), refTexture->Sdl(), vertices, 4, indices, 6),
                  0);
        reference->Present();
        const Bitmap expected = reference->ReadPixels();

        auto texture = Texture::FromImage(*renderer, image);
        auto behind = Texture::FromImage(*renderer, background);
        for (int draw = 0; draw < 3; ++draw) {  // the first draw only notes the tint
            SCOPED_TRACE(draw);
            renderer->Blit(*behind);
            if (c.clipped) renderer->PushClip({4, 4, 50, 50});
            renderer->DrawQuad(texture.get(), {0, 0, 16, 16}, c.corners, c.tint);
            if (c.clipped) renderer->PopClip();
            renderer->Present();
            EXPECT_TRUE(renderer->ReadPixels().Bytes() == expected.Bytes());
        }
    }
}

TEST_F(RendererTest, ClipsNestByIntersection) {
    auto fillAll = [&](Color c) { renderer->FillRect({0, 0, 64, 64}, c); };
    renderer->PushClip({10, 10, 20, 20});
    renderer->PushClip({20, 20, 20, 20});
    fillAll(RED);
    EXPECT_EQ(At(15, 15), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(20, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(29, 29), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(30, 30), (Rgba{0, 0, 0, 255}));

    renderer->PopClip();
    fillAll(GREEN);
    EXPECT_EQ(At(10, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(29, 29), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(35, 35), (Rgba{0, 0, 0, 255}));

    renderer->PopClip();
    fillAll(BLUE);
    EXPECT_EQ(At(63, 63), (Rgba{0, 0, 255, 255}));

    Log::Capture log;
    renderer->PopClip();  // one too many: logged, nothing else changes
    EXPECT_TRUE(log.Contains({"PopClip"}));
    fillAll(RED);
    EXPECT_EQ(At(0, 0), (Rgba{255, 0, 0, 255}));
}

// Quads wholly outside the clip are skipped before SDL sees them; one that
// reaches a single row or column into it still draws there.
TEST_F(RendererTest, QuadsReachingIntoTheClipByAPixelStillDraw) {
    struct Case {
        const char* what;
        Corners corners;
        int x, y;  // the pixel it must reach
    };
    const Case cases[] = {
        {"from the left", Square(-20, 15, 31), 10, 20},
        {"from the right", Square(29, 15, 30), 29, 20},
        {"from above", Square(15, -20, 31), 20, 10},
        {"from below", Square(15, 29, 30), 20, 29},
    };
    // As many texels as pixels: a sliver of a few texels stretched wide can
    // clip to no texel at all in SDL.
    auto texture = Texture::FromImage(*renderer, testutil::Solid(30, 30, {255, 255, 255, 255}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Texture* t :
             {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(texture.get())}) {
            renderer->Clear(BLACK);
            renderer->PushClip({10, 10, 20, 20});
            renderer->DrawQuad(t, {0, 0, 30, 30}, c.corners, WHITE);
            renderer->PopClip();
            EXPECT_EQ(At(c.x, c.y), (Rgba{255, 255, 255, 255}));
        }
    }
}

// The framebuffer copies small pictures drawn untinted at their own size
// itself; a render target leaves every draw to SDL. The same draws, at
// fractional places reaching past the edges and the clip, give the same
// bytes in both, over a backdrop that is not opaque.
TEST_F(RendererTest, PlainCopiesOntoTheFramebufferWriteTheBytesSdlWrites) {
    constexpr int W = 13;
    constexpr int H = 11;
    Bitmap image(W, H);
    std::uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    // Rows of a long opaque stretch, rows of short clear, opaque and partly
    // clear stretches, and rows of any alpha.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = image.Bytes().data() + (static_cast<std::size_t>(y) * W + x) * 4;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(next());
            const int kind = y % 3 == 0 ? (x == 0 ? 0 : 1) : y % 3 == 1 ? (x / 3) % 3 : 2;
            p[3] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : next());
        }
    }
    auto picture = Texture::FromImage(*renderer, image);
    auto target = Texture::CreateTarget(*renderer, WIDTH, HEIGHT);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(target, nullptr);
    auto draw = [&](Texture* into, const Rect* clip) {
        renderer->SetTarget(into);
        renderer->Clear({0.2f, 0.5f, 0.7f, 0.8f});
        if (clip) renderer->PushClip(*clip);
        for (int i = 0; i < 80; ++i) {
            const float x = -9.0f + static_cast<float>(i) * 0.93f;
            const float y = -7.0f + static_cast<float>(i % 23) * 3.37f;
            const float w = static_cast<float>(W);
            const float h = static_cast<float>(H);
            renderer->DrawQuad(picture.get(), {0, 0, w, h},
                               {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}}, WHITE);
        }
        if (clip) renderer->PopClip();
        renderer->Present();
        Bitmap pixels = renderer->ReadPixels();
        renderer->SetTarget(nullptr);
        return pixels;
    };
    const Rect clip{5.0f, 7.0f, 40.0f, 30.0f};
    for (const Rect* c : {static_cast<const Rect*>(nullptr), &clip}) {
        SCOPED_TRACE(c ? "clipped" : "unclipped");
        const Bitmap bySdl = draw(target.get(), c);
        const Bitmap framebuffer = draw(nullptr, c);
        ASSERT_EQ(framebuffer.Width(), bySdl.Width());
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                ASSERT_EQ(PixelBytes(framebuffer, x, y), PixelBytes(bySdl, x, y)) << x << "," << y;
    }
}

TEST_F(RendererTest, DisjointClipsDrawNothingAtAll) {
    auto texture = Texture::FromImage(*renderer, testutil::Solid(2, 2, {255, 255, 255, 255}));
    renderer->PushClip({0, 0, 10, 10});
    renderer->PushClip({30, 30, 10, 10});
    renderer->FillRect({0, 0, 64, 64}, RED);
    renderer->DrawQuad(nullptr, {}, Square(0, 0, 64), GREEN);
    renderer->DrawQuad(texture.get(), {0, 0, 2, 2}, Square(0, 0, 64), WHITE);
    renderer->Blit(*texture);
    Bitmap pixels = (renderer->Present(), renderer->ReadPixels());
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3)
            ASSERT_EQ(PixelBytes(pixels, x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;

    // Once the disjoint one is gone, the outer clip works again.
    renderer->PopClip();
    renderer->FillRect({0, 0, 64, 64}, RED);
    EXPECT_EQ(At(5, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(35, 35), (Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, TargetsHaveTheirOwnClipStackAndSize) {
    auto target = Texture::CreateTarget(*renderer, 16, 8);
    ASSERT_NE(target, nullptr);
    renderer->PushClip({0, 0, 4, 4});
    renderer->SetTarget(target.get());
    EXPECT_EQ(renderer->Target(), target.get());
    EXPECT_EQ(renderer->Width(), 16);
    EXPECT_EQ(renderer->Height(), 8);
    renderer->FillRect({0, 0, 16, 8}, GREEN);  // the window's clip does not apply here
    EXPECT_EQ(At(15, 7), (Rgba{0, 255, 0, 255}));
    renderer->PushClip({8, 0, 8, 8});
    renderer->FillRect({0, 0, 16, 8}, BLUE);
    EXPECT_EQ(At(0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(8, 0), (Rgba{0, 0, 255, 255}));

    renderer->SetTarget(nullptr);
    EXPECT_EQ(renderer->Width(), 64);
    renderer->FillRect({0, 0, 64, 64}, RED);  // the window's clip is back
    EXPECT_EQ(At(3, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(4, 4), (Rgba{0, 0, 0, 255}));
}

TEST_F(RendererTest, BlitScalesTheSourceOverTheWholeTargetReplacingIt) {
    auto target = Texture::CreateTarget(*renderer, 8, 8);
    renderer->SetTarget(target.get());
    renderer->Clear(RED);
    renderer->FillRect({0, 0, 8, 4}, GREEN);
    renderer->SetTarget(nullptr);
    renderer->Blit(*target);
    EXPECT_EQ(At(0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(63, 20), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(0, 63), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(40, 50), (Rgba{255, 0, 0, 255}));

    // A transparent source replaces rather than blends.
    auto clear = Texture::CreateTarget(*renderer, 4, 4);
    renderer->Blit(*clear);
    EXPECT_EQ(At(30, 30), (Rgba{0, 0, 0, 0}));
}

TEST_F(RendererTest, RefusesTargetsThatAreNotRenderTargets) {
    auto picture = Texture::FromImage(*renderer, testutil::Solid(2, 2, {1, 2, 3, 4}));
    auto other = Renderer::Software(8, 8);
    auto foreign = Texture::CreateTarget(*other, 4, 4);
    for (Texture* texture : {picture.get(), foreign.get()}) {
        Log::Capture log;
        renderer->SetTarget(texture);
        EXPECT_EQ(renderer->Target(), nullptr);
        EXPECT_TRUE(log.Contains({"not a render target"}));
    }
}

TEST_F(RendererTest, DestroyingTheCurrentTargetReturnsToTheFramebuffer) {
    auto target = Texture::CreateTarget(*renderer, 8, 8);
    renderer->SetTarget(target.get());
    target.reset();
    EXPECT_EQ(renderer->Target(), nullptr);
    EXPECT_EQ(renderer->Width(), 64);
    renderer->FillRect({0, 0, 64, 64}, RED);
    EXPECT_EQ(At(40, 40), (Rgba{255, 0, 0, 255}));
}

// Blur tests: a source target, the target it is blurred into, and a row or
// column of the result.
class BlurTest : public testutil::RenderFixture {
  protected:
    std::vector<int> Row(const Bitmap& image, int y, int channel = 0) {
        std::vector<int> row;
        for (int x = 0; x < image.Width(); ++x) row.push_back(PixelBytes(image, x, y)[channel]);
        return row;
    }
    std::vector<int> Column(const Bitmap& image, int x) {
        std::vector<int> column;
        for (int y = 0; y < image.Height(); ++y) column.push_back(PixelBytes(image, x, y)[0]);
        return column;
    }
    // Between `from` and `to`: values rise step by step, strictly inside (0, 255)
    // for at least `steps` pixels.
    void ExpectRamp(const std::vector<int>& values, std::size_t from, std::size_t to, int steps) {
        int inside = 0;
        for (std::size_t i = from; i < to; ++i) {
            EXPECT_LE(values[i], values[i + 1]) << "at " << i;
            if (values[i] > 0 && values[i] < 255) ++inside;
        }
        EXPECT_GE(inside, steps);
    }
};

TEST_F(BlurTest, AHardEdgeBecomesARampAlongThePassAxisOnly) {
    auto source = Texture::CreateTarget(*renderer, 64, 16);
    auto blurred = Texture::CreateTarget(*renderer, 64, 16);
    renderer->SetTarget(source.get());
    renderer->Clear(BLACK);
    renderer->FillRect({32, 0, 32, 16}, WHITE);

    renderer->SetTarget(blurred.get());
    renderer->BlurPass(*source, 0);
    Bitmap alongX = renderer->ReadPixels();
    std::vector<int> row = Row(alongX, 8);
    EXPECT_EQ(row[27], 0);
    EXPECT_EQ(row[36], 255);
    ExpectRamp(row, 26, 37, 7);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[63], 255);                                  // no darkening at the border
    EXPECT_EQ(Row(alongX, 8, 3), std::vector<int>(64, 255));  // opaque

    renderer->BlurPass(*source, 1);  // the edge runs along y: stays hard
    Bitmap alongY = renderer->ReadPixels();
    EXPECT_EQ(PixelBytes(alongY, 31, 0)[0], 0);
    EXPECT_EQ(PixelBytes(alongY, 32, 0)[0], 255);
    EXPECT_EQ(PixelBytes(alongY, 31, 15)[0], 0);
    EXPECT_EQ(PixelBytes(alongY, 32, 15)[0], 255);
}

TEST_F(BlurTest, FlatAreasKeepTheirValueUpToTheBorders) {
    auto source = Texture::CreateTarget(*renderer, 20, 12);
    auto blurred = Texture::CreateTarget(*renderer, 20, 12);
    renderer->SetTarget(source.get());
    renderer->Clear({0.8f, 0.5f, 0.25f, 1.0f});
    for (int pass : {0, 1}) {
        renderer->SetTarget(blurred.get());
        renderer->BlurPass(*source, pass);
        Bitmap image = renderer->ReadPixels();
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 20; ++x) {
                Rgba p = PixelBytes(image, x, y);
                // SDL's software blending truncates each of the 9 taps.
                ASSERT_NEAR(p[0], 204, 8) << "pass " << pass << " at " << x << "," << y;
                ASSERT_NEAR(p[1], 128, 8) << "pass " << pass << " at " << x << "," << y;
                ASSERT_NEAR(p[2], 64, 8) << "pass " << pass << " at " << x << "," << y;
            }
        }
    }
}

// A pass over part of the target makes exactly the full pass's pixels there,
// reaching source texels beyond the part (and repeating the texture's edge
// where the part touches it), and leaves the rest of the target alone.
TEST_F(BlurTest, APassOverPartOfTheTargetMakesTheFullPassesPixelsThereOnly) {
    constexpr int W = 48;
    constexpr int H = 30;
    auto source = Texture::CreateTarget(*renderer, W, H);
    auto full = Texture::CreateTarget(*renderer, W, H);
    auto part = Texture::CreateTarget(*renderer, W, H);
    renderer->SetTarget(source.get());
    renderer->Clear(BLACK);
    for (int i = 0; i < 12; ++i) {  // stripes and blocks of varied colours
        const float v = static_cast<float>(i) / 12.0f;
        renderer->FillRect({static_cast<float>(i * 4), static_cast<float>(i % 5) * 5.0f, 3, 9},
                           {v, 1.0f - v, 0.5f, i % 3 == 0 ? 0.6f : 1.0f});
    }
    const Color marker{0.0f, 0.0f, 1.0f, 1.0f};
    const Rect areas[] = {{10, 6, 9, 7}, {0, 0, 5, 4}, {40, 22, 8, 8}, {0, 12, 48, 3}};
    for (int pass : {0, 1}) {
        renderer->SetTarget(full.get());
        renderer->BlurPass(*source, pass);
        const Bitmap expected = renderer->ReadPixels();
        for (const Rect& area : areas) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " area " << area.x << ","
                                            << area.y << " " << area.width << "x" << area.height);
            renderer->SetTarget(part.get());
            renderer->Clear(marker);
            renderer->BlurPass(*source, pass, area);
            const Bitmap got = renderer->ReadPixels();
            int wrong = 0;
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const bool inside =
                        area.Contains({static_cast<float>(x), static_cast<float>(y)});
                    const Rgba want = inside ? PixelBytes(expected, x, y) : Rgba{0, 0, 255, 255};
                    if (PixelBytes(got, x, y) != want) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(BlurTest, ScreenSizedSceneBlursThroughHalfSizeTargets) {
    // An odd screen size, halved (rounded down) as the background blur does.
    auto scene = Texture::CreateTarget(*renderer, 1081, 721);
    auto half = Texture::CreateTarget(*renderer, 540, 360);
    auto across = Texture::CreateTarget(*renderer, 540, 360);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(across, nullptr);
    renderer->SetTarget(scene.get());
    renderer->Clear(BLACK);
    renderer->FillRect({270, 180, 540, 360}, WHITE);  // a centred white block

    renderer->SetTarget(half.get());
    renderer->Blit(*scene);
    renderer->SetTarget(across.get());
    renderer->BlurPass(*half, 0);
    renderer->SetTarget(half.get());
    renderer->BlurPass(*across, 1);
    Bitmap result = renderer->ReadPixels();
    ASSERT_EQ(result.Width(), 540);
    ASSERT_EQ(result.Height(), 360);

    // The block sits at about x 135..405, y 90..270 in the half-size image.
    std::vector<int> row = Row(result, 180);
    std::vector<int> column = Column(result, 270);
    ExpectRamp(row, 128, 142, 6);
    ExpectRamp(column, 83, 97, 6);
    EXPECT_EQ(row[120], 0);
    EXPECT_GE(row[150], 250);
    EXPECT_EQ(column[75], 0);
    EXPECT_GE(column[105], 250);
    EXPECT_GE(PixelBytes(result, 270, 180)[0], 250);
    EXPECT_EQ(PixelBytes(result, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelBytes(result, 539, 359), (Rgba{0, 0, 0, 255}));
}

TEST(RendererCurrentTest, CurrentIsWhatTheBackEndSetAndClearsWhenItGoes) {
    auto first = Renderer::Software(4, 4);
    auto second = Renderer::Software(4, 4);
    Renderer::SetCurrent(first.get());
    EXPECT_EQ(Renderer::Current(), first.get());
    second.reset();  // not the current one
    EXPECT_EQ(Renderer::Current(), first.get());
    first.reset();
    EXPECT_EQ(Renderer::Current(), nullptr);
}

TEST(RendererCreationTest, BadSizesAndMissingWindowsAreRefused) {
    Log::Capture log;
    EXPECT_EQ(Renderer::Software(0, 10), nullptr);
    EXPECT_EQ(Renderer::Software(10, -5), nullptr);
    EXPECT_EQ(Renderer::ForWindow(nullptr), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(RendererWindowTest, DrawsIntoAWindowOfTheDummyVideoDriver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no dummy video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 32, 24, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        Log::Capture log;  // the dummy driver has no hardware renderer
        auto renderer = Renderer::ForWindow(window);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->Width(), 32);
        EXPECT_EQ(renderer->Height(), 24);
        renderer->Clear(BLUE);
        renderer->FillRect({0, 0, 8, 8}, RED);
        Bitmap pixels = renderer->ReadPixels();
        EXPECT_EQ(PixelBytes(pixels, 2, 2), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(PixelBytes(pixels, 20, 20), (Rgba{0, 0, 255, 255}));
        renderer->Present();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

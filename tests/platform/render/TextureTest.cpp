/*
 * Checks pixel upload, render targets, refused sizes and what happens to a texture when its
 * renderer goes away first. Pixels are compared as raw bytes, four to a pixel. The fixture tests
 * share the renderer that RenderFixture provides, while the lifetime test builds its own because
 * it must destroy it halfway through.
 */
#include "platform/render/Texture.h"

#include <gtest/gtest.h>

#include "platform/app/Log.h"
#include "platform/render/RenderFixture.h"

namespace {

using platform::Bitmap;
using platform::Log;
using platform::Renderer;
using platform::Texture;
using testutil::PixelBytes;
using testutil::Rgba;

using TextureTest = testutil::RenderFixture;

TEST_F(TextureTest, KeepsTheImagesByteOrderAndAlpha) {
    Bitmap image(3, 1);
    // The second and third pixels would expose premultiplied alpha: 200 at alpha 50 would come
    // back as about 39, and 1, 2, 3 at alpha 0 would become zeros.
    const std::uint8_t bytes[12] = {10, 20, 30, 255, 200, 150, 100, 50, 1, 2, 3, 0};
    std::copy(std::begin(bytes), std::end(bytes), image.Bytes().begin());
    auto texture = Texture::FromImage(*renderer, image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 1);
    EXPECT_FALSE(texture->IsTarget());
    EXPECT_EQ(texture->Owner(), renderer.get());
    EXPECT_EQ(Contents(*texture).Bytes(), image.Bytes());
}

TEST_F(TextureTest, NewTargetsAreTransparentBlack) {
    auto target = Texture::CreateTarget(*renderer, 5, 4);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsTarget());
    // ReadPixels reads the bound target, so the new texture has to be bound before its contents
    // can be checked.
    renderer->SetTarget(target.get());
    Bitmap pixels = renderer->ReadPixels();
    EXPECT_EQ(pixels.Width(), 5);
    EXPECT_EQ(pixels.Bytes(), std::vector<std::uint8_t>(5 * 4 * 4, 0));
}

TEST_F(TextureTest, RefusesEmptySizesWithALogLine) {
    Log::Capture log;
    EXPECT_EQ(Texture::FromImage(*renderer, Bitmap()), nullptr);
    EXPECT_EQ(Texture::CreateTarget(*renderer, 0, 10), nullptr);
    EXPECT_EQ(Texture::CreateTarget(*renderer, 10, -1), nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(TextureLifetimeTest, OutlivingItsRendererLeavesItDetached) {
    auto renderer = Renderer::Software(8, 8);
    ASSERT_NE(renderer, nullptr);
    auto picture = Texture::FromImage(*renderer, testutil::Solid(2, 2, {255, 0, 0, 255}));
    auto target = Texture::CreateTarget(*renderer, 4, 4);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(target, nullptr);
    // Leaves the renderer both current and bound to a target, so its destruction has to clear the
    // global pointer as well as detach two textures.
    renderer->SetTarget(target.get());
    Renderer::SetCurrent(renderer.get());

    renderer.reset();
    EXPECT_EQ(Renderer::Current(), nullptr);
    for (const Texture* texture : {picture.get(), target.get()}) {
        EXPECT_EQ(texture->Sdl(), nullptr);
        EXPECT_EQ(texture->Owner(), nullptr);
    }
    EXPECT_EQ(picture->Width(), 2);

    // A detached texture draws nothing on a new renderer and is freed safely.
    auto next = Renderer::Software(8, 8);
    next->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    next->DrawQuad(picture.get(), {0, 0, 2, 2}, {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}}, {});
    next->Blit(*picture);
    Log::Capture log;
    next->SetTarget(target.get());
    EXPECT_EQ(next->Target(), nullptr);
    EXPECT_TRUE(log.Contains({"not a render target"}));
    // The quad spans the whole 8 by 8 surface, so pixel (4, 4) would be red had the detached
    // picture been drawn.
    EXPECT_EQ(PixelBytes(next->ReadPixels(), 4, 4), (Rgba{0, 0, 0, 255}));
    picture.reset();
    target.reset();
}

}  // namespace

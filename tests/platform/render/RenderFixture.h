// A software renderer for the drawing tests, with helpers to read pixels as
// bytes. The software renderer needs no display, so these run anywhere.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace testutil {

using Rgba = std::array<int, 4>;

inline Rgba PixelBytes(const platform::Bitmap& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return {-1, -1, -1, -1};
    const std::uint8_t* p =
        image.Bytes().data() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// An image of one colour.
inline platform::Bitmap Solid(int width, int height, Rgba rgba) {
    platform::Bitmap image(width, height);
    for (std::size_t i = 0; i < image.Bytes().size(); i += 4)
        for (int c = 0; c < 4; ++c) image.Bytes()[i + c] = static_cast<std::uint8_t>(rgba[c]);
    return image;
}

class RenderFixture : public ::testing::Test {
  protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 64;

    void SetUp() override {
        renderer = platform::Renderer::Software(WIDTH, HEIGHT);
        ASSERT_NE(renderer, nullptr);
        renderer->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    }

    // The current target's pixel (x, y) as bytes.
    Rgba At(int x, int y) {
        renderer->Present();
        return PixelBytes(renderer->ReadPixels(), x, y);
    }

    // The pixels of `texture`, copied through a render target of its size.
    platform::Bitmap Contents(const platform::Texture& texture) {
        platform::Texture* previous = renderer->Target();
        auto copy = platform::Texture::CreateTarget(*renderer, texture.Width(), texture.Height());
        if (copy == nullptr) return {};
        renderer->SetTarget(copy.get());
        renderer->Blit(texture);
        platform::Bitmap image = renderer->ReadPixels();
        renderer->SetTarget(previous);
        return image;
    }

    std::unique_ptr<platform::Renderer> renderer;
};

}  // namespace testutil

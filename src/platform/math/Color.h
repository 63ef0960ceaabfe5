#pragma once

#include <cstdint>

namespace platform {

// Straight (not premultiplied) RGBA, each channel 0..1. Any thread.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr bool operator==(const Color&) const = default;
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // 0xRRGGBB or 0xRRGGBBAA written as in the screens' colour tables.
    static constexpr Color FromRgb(std::uint32_t rgb, float alpha = 1.0f) {
        return {Channel(rgb >> 16), Channel(rgb >> 8), Channel(rgb), alpha};
    }
    static constexpr Color FromRgba(std::uint32_t rgba) {
        return FromRgb(rgba >> 8, Channel(rgba));
    }

  private:
    // The low byte of `bits` as a fraction of 255.
    static constexpr float Channel(std::uint32_t bits) {
        return static_cast<float>(bits & 0xff) / 255.0f;
    }
};

constexpr Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace platform

#include "platform/audio/Pcm16.h"

#include <bit>

namespace platform {

namespace {

// Works on the float's bits, with integer compares and masks only: a float
// compare may raise an exception flag, which keeps the compiler from turning
// the selects into vector blends, and a NaN test it can see through becomes
// a branch. NaN becomes silence, the rest is clipped to [-1, 1] (infinities
// included), scaled and rounded half away from zero (as lround). The
// truncated part is exact in float for |x| < 2^24, and comparing a float's
// bits as integers orders positive values, and negative ones by magnitude.
inline std::int16_t Convert(float value) {
    constexpr std::uint32_t SIGN = 0x80000000u;
    constexpr std::uint32_t ONE = 0x3f800000u;       // 1.0f
    constexpr std::uint32_t INFINITE = 0x7f800000u;  // above it, NaN
    constexpr std::int32_t HALF = 0x3f000000;        // 0.5f
    constexpr std::uint32_t MINUS_HALF = 0xbf000000u;
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t magnitude = bits & ~SIGN;
    const std::uint32_t clipped = magnitude < ONE ? magnitude : ONE;
    const std::uint32_t keep = 0u - static_cast<std::uint32_t>(magnitude <= INFINITE);
    const float scaled = std::bit_cast<float>(((bits & SIGN) | clipped) & keep) * Pcm16::SCALE;
    const auto whole = static_cast<std::int32_t>(scaled);
    const auto part = std::bit_cast<std::uint32_t>(scaled - static_cast<float>(whole));
    const auto up = static_cast<std::int32_t>(static_cast<std::int32_t>(part) >= HALF);
    const auto down = static_cast<std::int32_t>(part >= MINUS_HALF);
    return static_cast<std::int16_t>(whole + up - down);
}

}  // namespace

std::int16_t Pcm16::FromFloat(float value) {
    return Convert(value);
}

void Pcm16::FromFloat(const float* __restrict in, std::int16_t* __restrict out, std::size_t count) {
    // Blocks of a fixed count vectorise at -O2 (whose cost model takes no
    // loop that would need a scalar remainder); the remainder goes singly.
    constexpr std::size_t BLOCK = 16;
    std::size_t i = 0;
    for (; i + BLOCK <= count; i += BLOCK) {
        for (std::size_t k = 0; k < BLOCK; ++k) out[i + k] = Convert(in[i + k]);
    }
    for (; i < count; ++i) out[i] = Convert(in[i]);
}

}  // namespace platform

// 16-bit samples: the conversion of float samples to signed 16-bit values and
// back. A float is clipped to [−1, 1], scaled by 32767 and rounded half away
// from zero (NaN gives 0); a 16-bit value v stands for v ÷ 32767. A round trip
// of a value inside [−1, 1] is therefore within half a step (0.5 ÷ 32767).
// any thread (the audio thread included: nothing allocates or locks)
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Pcm16 {
    static constexpr float SCALE = 32767.0f;
    // The factor from a 16-bit value back to float.
    static constexpr float TO_FLOAT = 1.0f / SCALE;

    static std::int16_t FromFloat(float value);
    // The same for `count` samples; `in` and `out` must not overlap.
    static void FromFloat(const float* in, std::int16_t* out, std::size_t count);
    static float ToFloat(std::int16_t value) { return static_cast<float>(value) * TO_FLOAT; }
};

}  // namespace platform

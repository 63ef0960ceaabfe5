// The instruments whose notes are rendered: folder name under
// assets/samples, General MIDI program (0-based) and note range.
#pragma once

#include <array>
#include <string_view>

namespace samples {

struct Instrument {
    std::string_view name;
    int program;
    int lowNote;
    int highNote;
};

// 25 steel-string acoustic, 33 finger bass, 27 clean electric, 30
// distortion guitar (less noisy than 29, overdriven, by the noise measure in
// README.md).
inline constexpr std::array<Instrument, 4> INSTRUMENTS = {{
    {"acoustic", 25, 40, 88},
    {"bass", 33, 28, 67},
    {"electro", 27, 40, 88},
    {"rock", 30, 40, 88},
}};

}  // namespace samples

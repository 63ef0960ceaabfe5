// The mixer groups a sound can be routed to. Each is mixed into its own
// buffer, goes through its own effects, and then into Master:
//
//   Guitar  the voice mixer's render slot plus its sources, then the pitch
//           shifter "GuitarPitchShifter" and the reverb "Decay"
//   Pad     backing tracks, then the rate correction "PadPitchShifter"
//   Ui      interface sounds, at the volume "Ui" (decibels)
#pragma once

#include <cstdint>

namespace platform {

enum class AudioGroup : std::uint8_t { Guitar = 0, Pad = 1, Ui = 2 };

inline constexpr int AUDIO_GROUP_COUNT = 3;

}  // namespace platform

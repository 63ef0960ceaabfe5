// A Standard MIDI File (format 0, one track) that plays one note on one
// General MIDI program: program change, controllers reset to a dry, centred
// sound, note-on at time 0, note-off after `holdSeconds`, end of track
// `tailSeconds` later. The file is built in memory; Write stores it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace samples {

class NoteMidi {
  public:
    // `program` is 0-based (0 … 127); `note` and `velocity` are 0 … 127.
    // Values out of range are clamped.
    NoteMidi(int program, int note, int velocity, double holdSeconds, double tailSeconds);

    const std::vector<std::uint8_t>& bytes() const { return _bytes; }

    // Writes the file; false when it cannot be written.
    bool Write(const std::filesystem::path& path) const;

    // Ticks per quarter note and the tempo (µs per quarter note) the file
    // uses: 960 ticks a second.
    static constexpr int TICKS_PER_QUARTER = 480;
    static constexpr int TEMPO_US = 500000;

  private:
    std::vector<std::uint8_t> _bytes;
};

}  // namespace samples

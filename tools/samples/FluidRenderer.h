// Renders a MIDI file to a WAV file with the FluidSynth command-line
// program: 44.1 kHz stereo 32-bit float, reverb and chorus off, no shell
// involved. Safe to call from several threads at once (each call runs its
// own process).
#pragma once

#include <filesystem>
#include <string>

namespace samples {

class FluidRenderer {
  public:
    FluidRenderer(std::string program, std::filesystem::path soundFont, int rate)
        : _program(std::move(program)), _soundFont(std::move(soundFont)), _rate(rate) {}

    // True when the process ran, exited with 0 and left a non-empty file;
    // otherwise `error` says why.
    bool Render(const std::filesystem::path& midi, const std::filesystem::path& wav,
                std::string& error) const;

  private:
    std::string _program;
    std::filesystem::path _soundFont;
    int _rate;
};

}  // namespace samples

// Renders the clips of one instrument: for every note a one-note MIDI file,
// FluidSynth to a raw WAV in the work folder, ClipShaper, then
// <outDir>/<note>.ogg. Notes are rendered by `jobs` threads at once; the
// results come back in note order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ClipShaper.h"
#include "FluidRenderer.h"
#include "Instrument.h"
#include "StereoClip.h"

namespace samples {

struct NoteResult {
    int note = 0;
    bool ok = false;
    std::string error;
    ShapeResult shape;
};

struct RenderSettings {
    int velocity = 100;
    double holdSeconds = 3.5;  // note-off after the longest clip kept
    double tailSeconds = 0.5;
    double oggQuality = 0.4;
    int jobs = 4;
};

class BankRenderer {
  public:
    BankRenderer(const FluidRenderer& fluid, const ClipShaper& shaper, RenderSettings settings,
                 std::filesystem::path workDir)
        : _fluid(fluid), _shaper(shaper), _settings(settings), _workDir(std::move(workDir)) {}

    // Renders, shapes and writes every note of `instrument` into `outDir`
    // (created when missing). Clips of notes outside the range are removed.
    std::vector<NoteResult> Render(const Instrument& instrument,
                                   const std::filesystem::path& outDir) const;

    // The raw FluidSynth rendering of one note of `program`, unshaped.
    bool RenderRaw(int program, int note, StereoClip& clip, std::string& error) const;

  private:
    // Removes note clips outside the instrument's range left by an earlier
    // rendering with another range.
    static void RemoveStale(const Instrument& instrument, const std::filesystem::path& outDir);
    NoteResult RenderNote(const Instrument& instrument, int note,
                          const std::filesystem::path& outDir) const;

    const FluidRenderer& _fluid;
    const ClipShaper& _shaper;
    RenderSettings _settings;
    std::filesystem::path _workDir;
};

}  // namespace samples

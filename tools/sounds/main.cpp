// fretline-sounds: synthesises the interface sounds of assets/sounds and
// checks what it wrote by decoding it again. See README.md.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "AudioFile.h"
#include "ClickSynth.h"
#include "IntroSynth.h"

namespace {

constexpr const char* USAGE =
    "usage: fretline-sounds [--out DIR]   (default <source>/assets/sounds)\n";

constexpr double VORBIS_QUALITY = 0.6;
constexpr double PEAK_DB = -6.0;
constexpr double PEAK_TOLERANCE_DB = 0.25;  // after decoding
// Four passes allow three useful corrections, since a gain worked out after the last pass is never
// tried.
constexpr int MAX_PASSES = 4;

double ToDb(double gain) {
    // Silence has no logarithm, so it gets a very low but finite level, which keeps the gain
    // correction in MakeSound finite too.
    return gain > 0.0 ? 20.0 * std::log10(gain) : -300.0;
}

// Mono samples at a peak (linear) the caller asks for.
using Synth = std::function<std::vector<float>(double peak)>;

// Writes a sound, decodes it and corrects the level for what the encoder
// changed, until the decoded peak is within tolerance. 0 on success.
int MakeSound(const std::filesystem::path& path, int rate, const Synth& synth) {
    // The peak starts at the target as a linear gain: -6 dB gives 10^(-6/20), about 0.501. Only
    // this field changes between passes.
    struct {
        int rate;
        double peak;
    } recipe{rate, std::pow(10.0, PEAK_DB / 20.0)};
    for (int pass = 1; pass <= MAX_PASSES; ++pass) {
        const std::vector<float> sound = synth(recipe.peak);
        samples::StereoClip stereo{recipe.rate, std::vector<float>(sound.size() * 2)};
        for (std::size_t i = 0; i < sound.size(); ++i)
            stereo.samples[2 * i] = stereo.samples[2 * i + 1] = sound[i];
        std::string error;
        if (!samples::AudioFile::WriteOgg(path, stereo, VORBIS_QUALITY, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        // Vorbis is lossy and can shift the peak, so the level is measured on the decoded file and
        // not on the synthesised samples.
        const std::optional<samples::StereoClip> decoded = samples::AudioFile::Read(path, error);
        if (!decoded) {
            std::cerr << error << '\n';
            return 1;
        }
        const double peakDb = ToDb(sounds::Peak(decoded->samples));
        const double ms = 1000.0 * static_cast<double>(decoded->frames()) / decoded->rate;
        // A wrong rate or length ends the run at once, because another pass changes only the gain
        // and could not cure it.
        if (decoded->rate != recipe.rate ||
            decoded->frames() != static_cast<std::int64_t>(sound.size())) {
            std::cerr << path.string() << ": decoded as " << decoded->frames() << " frames at "
                      << decoded->rate << " Hz; wrote " << sound.size() << " frames at "
                      << recipe.rate << " Hz\n";
            return 1;
        }
        if (std::abs(peakDb - PEAK_DB) <= PEAK_TOLERANCE_DB) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "%s: %lld frames (%.1f ms), 2 channels, %d Hz, peak %.2f dBFS\n",
                          path.string().c_str(), static_cast<long long>(decoded->frames()), ms,
                          decoded->rate, peakDb);
            std::cout << line;
            return 0;
        }
        // The correction builds on the earlier ones. If the first pass decodes at -5.2 dB, the
        // factor is 10^(-0.8/20), about 0.912, and the next pass asks for about 0.457 instead of
        // 0.501.
        recipe.peak *= std::pow(10.0, (PEAK_DB - peakDb) / 20.0);
    }
    std::cerr << path.string() << ": the decoded peak stays off " << PEAK_DB << " dBFS after "
              << MAX_PASSES << " passes\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path outDir = std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets" / "sounds";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An --out with no value after it falls through to the usage text and exit code 2, while a
        // failed sound gives 1. If --out is repeated, the last one wins.
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            std::cerr << USAGE;
            return 2;
        }
    }
    // The rate comes from a default recipe, and the lambda starts from the same defaults, so the
    // rate written to the file matches the one used for synthesis.
    const int clicked =
        MakeSound(outDir / "click.ogg", sounds::ClickRecipe{}.rate, [](double peak) {
            sounds::ClickRecipe recipe;
            recipe.peak = peak;
            return sounds::SynthesiseClick(recipe);
        });
    // A failed click stops the run before the intro is attempted.
    if (clicked != 0) return clicked;
    return MakeSound(outDir / "intro.ogg", sounds::IntroRecipe{}.rate, [](double peak) {
        sounds::IntroRecipe recipe;
        recipe.peak = peak;
        return sounds::SynthesiseIntro(recipe);
    });
}

// The interface click: a short woody tick made of a band-passed noise burst
// over a damped low tone, with a fast attack and an exponential decay.
#pragma once

#include <cstdint>
#include <vector>

namespace sounds {

struct ClickRecipe {
    int rate = 44100;
    double lengthSeconds = 0.040;
    double attackSeconds = 0.0006;  // raised-cosine rise of the whole click
    double fadeSeconds = 0.004;     // raised-cosine fall to silence at the end
    double noiseCentreHz = 2300.0;  // band-pass of the noise burst
    double noiseQ = 1.3;
    double noiseDecaySeconds = 0.0045;
    double noiseLevel = 0.55;
    double toneStartHz = 210.0;  // the low tone glides down a little
    double toneEndHz = 170.0;
    double toneDecaySeconds = 0.0095;
    double toneLevel = 0.8;
    double bodyHz = 780.0;  // a short woody resonance between the two
    double bodyDecaySeconds = 0.006;
    double bodyLevel = 0.3;
    double peak = 0.5012;  // -6 dBFS
    std::uint32_t seed = 0x5eed1234u;
};

// Mono samples of the click, peak-normalised to recipe.peak. The same recipe
// always gives the same samples.
std::vector<float> SynthesiseClick(const ClickRecipe& recipe);

// Largest absolute sample.
float Peak(const std::vector<float>& samples);

}  // namespace sounds

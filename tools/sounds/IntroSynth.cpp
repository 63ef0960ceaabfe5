/*
 * Builds the intro sound by adding up plucked notes, each a sum of decaying sine harmonics.
 * IntroPlucks lays out the times and notes; SynthesiseIntro mixes them in double precision, fades
 * the end, then scales the whole to the recipe's peak.
 */
#include "IntroSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sounds {

namespace {

constexpr double OPEN_STRINGS[6] = {40, 45, 50, 55, 59, 64};

double RaisedCosine(double t) {  // 0 at t <= 0, 1 at t >= 1
    t = std::clamp(t, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
}

}  // namespace

std::vector<Pluck> IntroPlucks(const IntroRecipe& recipe) {
    std::vector<Pluck> plucks;
    const double runs[2] = {0.0, 1.3};
    for (double start : runs) {
        // Walks down from index 3: 55, 50, 45, 40 at 0, 0.3, 0.6 and 0.9 s, then again from 1.3 s.
        for (int k = 0; k < 4; ++k) plucks.push_back({start + 0.3 * k, OPEN_STRINGS[3 - k]});
    }
    for (int s = 0; s < 6; ++s)
        plucks.push_back({3.0 + recipe.strumStepSeconds * s, OPEN_STRINGS[s]});
    return plucks;
}

std::vector<float> SynthesiseIntro(const IntroRecipe& recipe) {
    const auto frames = static_cast<std::size_t>(std::lround(recipe.lengthSeconds * recipe.rate));
    // At least one sample, so the result is never empty.
    std::vector<double> mix(std::max<std::size_t>(frames, 1));
    const double rate = recipe.rate;
    for (const Pluck& pluck : IntroPlucks(recipe)) {
        // Equal temperament around note 69 at 440 Hz: note 45 gives 110 Hz.
        const double f0 = 440.0 * std::pow(2.0, (pluck.note - 69.0) / 12.0);
        const auto first = static_cast<std::size_t>(std::lround(pluck.at * rate));
        // A pluck starting past the end adds nothing.
        for (std::size_t i = first; i < mix.size(); ++i) {
            const double t = static_cast<double>(i - first) / rate;
            double v = 0.0;
            for (int n = 1; n <= recipe.harmonics; ++n) {
                const double decay = recipe.decaySeconds / std::pow(n, 0.7);
                v += std::exp(-t / decay) * std::sin(2.0 * std::numbers::pi * f0 * n * t) / n;
            }
            mix[i] += v * RaisedCosine(t / recipe.attackSeconds);
        }
    }
    double peak = 0.0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Stays at 1 until fadeSeconds before the end. The peak is taken after this fade, so
        // normalisation fits the final shape.
        mix[i] *= RaisedCosine((recipe.lengthSeconds - t) / recipe.fadeSeconds);
        peak = std::max(peak, std::abs(mix[i]));
    }
    // A silent mix gets gain 0 instead of a division by zero.
    const double gain = peak > 0.0 ? recipe.peak / peak : 0.0;
    std::vector<float> out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(),
                   [gain](double v) { return static_cast<float>(v * gain); });
    return out;
}

}  // namespace sounds

/*
 * Builds the click one sample at a time in double precision: filtered noise and two decaying sines
 * are summed, shaped by an attack and a closing fade, and stored in a mix buffer. A second pass
 * finds the largest sample and scales the buffer to the wanted peak as floats. The noise source,
 * the filter and both sine phases carry state from one sample to the next, so the samples must be
 * computed in order. That state starts afresh in each call, which makes the result depend on the
 * recipe alone.
 */
#include "ClickSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sounds {

namespace {

// xorshift32: a fixed, portable noise source (std:: distributions differ
// between standard libraries).
class Noise {
  public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit Noise(std::uint32_t seed) : _state(seed != 0 ? seed : 1u) {}
    double Next() {  // uniform in [-1, 1)
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t _state;
};

// RBJ band-pass biquad (constant 0 dB peak gain).
class BandPass {
  public:
    // Coefficients are divided by a0 here to spare Process the division. This filter's b1 is zero,
    // hence no `_b1` and no `_x1` term in the output sum; `_x1` is kept only to become `_x2`.
    BandPass(double centreHz, double q, double rate) {
        const double w = 2.0 * std::numbers::pi * centreHz / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        _b0 = alpha / a0;
        _b2 = -alpha / a0;
        _a1 = -2.0 * std::cos(w) / a0;
        _a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = _b0 * x + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
        _x2 = _x1;
        _x1 = x;
        _y2 = _y1;
        _y1 = y;
        return y;
    }

  private:
    double _b0 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

double RaisedCosine(double t) {  // 0 at t <= 0, 1 at t >= 1
    t = std::clamp(t, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t);
}

}  // namespace

std::vector<float> SynthesiseClick(const ClickRecipe& recipe) {
    const int frames =
        std::max(1, static_cast<int>(std::lround(recipe.lengthSeconds * recipe.rate)));
    const double rate = recipe.rate;
    Noise noise(recipe.seed);
    BandPass band(recipe.noiseCentreHz, recipe.noiseQ, rate);
    std::vector<double> mix(static_cast<std::size_t>(frames));
    double tonePhase = 0.0;
    double bodyPhase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i / rate;
        const double noiseEnv = std::exp(-t / recipe.noiseDecaySeconds);
        const double toneEnv = std::exp(-t / recipe.toneDecaySeconds);
        const double bodyEnv = std::exp(-t / recipe.bodyDecaySeconds);
        const double glide = std::exp(-t / recipe.toneDecaySeconds);
        const double toneHz = recipe.toneEndHz + (recipe.toneStartHz - recipe.toneEndHz) * glide;
        // Adding up the phase keeps the sine continuous while its frequency glides. With the
        // default recipe it starts at 210 Hz and has fallen to about 185 Hz after 9.5 ms.
        tonePhase += 2.0 * std::numbers::pi * toneHz / rate;
        bodyPhase += 2.0 * std::numbers::pi * recipe.bodyHz / rate;
        double v = recipe.noiseLevel * noiseEnv * band.Process(noise.Next()) * 4.0;
        v += recipe.toneLevel * toneEnv * std::sin(tonePhase);
        v += recipe.bodyLevel * bodyEnv * std::sin(bodyPhase);
        const double attack = RaisedCosine(t / recipe.attackSeconds);
        // Measured back from the end: with the defaults the fade stays at 1 until 36 ms, then
        // falls over the last 4 ms.
        const double fade = RaisedCosine((recipe.lengthSeconds - t) / recipe.fadeSeconds);
        mix[static_cast<std::size_t>(i)] = v * attack * fade;
    }
    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    // Scaling comes after the envelopes, so the peak is that of the finished click. A silent mix
    // gets gain 0 instead of a division by zero.
    const double gain = peak > 0.0 ? recipe.peak / peak : 0.0;
    std::vector<float> out(mix.size());
    std::transform(mix.begin(), mix.end(), out.begin(),
                   [gain](double v) { return static_cast<float>(v * gain); });
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    return peak;
}

}  // namespace sounds

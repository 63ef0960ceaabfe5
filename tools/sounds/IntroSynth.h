// The menu's intro sound: the open strings plucked in the intro's pattern
// (a four-string run down from G twice, then all six together), each pluck
// a sum of decaying harmonics.
#pragma once

#include <vector>

namespace sounds {

struct Pluck {
    double at;    // seconds from the start
    double note;  // MIDI note number
};

struct IntroRecipe {
    int rate = 44100;
    double lengthSeconds = 6.0;
    double attackSeconds = 0.003;
    double fadeSeconds = 0.5;   // raised-cosine fall to silence at the end
    double decaySeconds = 1.6;  // of the fundamental; harmonic n decays n^0.7 times faster
    int harmonics = 8;
    double strumStepSeconds = 0.012;  // between the strings of the last chord
    double peak = 0.5012;             // -6 dBFS
};

// The plucks of the intro: notes of the open strings E2 A2 D3 G3 B3 E4 at
// 0, 0.3, …, 2.2 s and all six from 3.0 s.
std::vector<Pluck> IntroPlucks(const IntroRecipe& recipe);

// Mono samples, peak-normalised to recipe.peak; the same recipe always gives
// the same samples.
std::vector<float> SynthesiseIntro(const IntroRecipe& recipe);

}  // namespace sounds

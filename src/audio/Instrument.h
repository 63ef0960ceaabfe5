// The four instruments the game plays. The audio engine is told which one a
// sample bank holds and which one's fretboard table is in force; it never
// asks the game. The numeric values are persisted inside chord keys: never
// renumber.
#pragma once

namespace Midi {

enum class Instrument : int { Acoustic = 0, Bass = 1, Electro = 2, Rock = 3 };

}  // namespace Midi

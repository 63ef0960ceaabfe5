// The fretboard tables: which MIDI notes each string of the current
// instrument covers. One row per string from the lowest (index 0) upward;
// column 0 is the open-string note, column 1 the highest note assigned to the
// string. Every note belongs to exactly one string.
//
// The table in force follows the instrument the engine was last told of
// (the bass table for Bass, the guitar table otherwise), read at every call;
// the game tells it each change of GameManager::guitar. any thread
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "audio/Instrument.h"

namespace GStrings {

class Extensions {
  public:
    using Row = std::array<std::uint8_t, 2>;

    // Standard tuning E A D G B E; the top string covers 24 frets.
    static constexpr std::array<Row, 6> guitar{
        {{40, 44}, {45, 49}, {50, 54}, {55, 58}, {59, 63}, {64, 88}}};
    // Standard tuning E A D G; the top string covers 24 frets.
    static constexpr std::array<Row, 4> bass{{{28, 32}, {33, 37}, {38, 42}, {43, 67}}};

    // The instrument whose table is in force; Acoustic until told. any thread
    static void SetInstrument(Midi::Instrument instrument) { _instrument.store(instrument); }
    static Midi::Instrument instrument() { return _instrument.load(); }

    // The table in force for the current instrument.
    static std::span<const Row> ranges();

    // The first row, from row 0 upward, whose highest note is at or above
    // `note`; 0 when none is (a note above the top string).
    static int GetStringIdx(std::uint8_t note);

  private:
    // Constant-initialised, so it holds Acoustic before any other static of
    // the program is made (the game's mirror of its instrument writes here
    // during static initialisation).
    static inline std::atomic<Midi::Instrument> _instrument{Midi::Instrument::Acoustic};
};

}  // namespace GStrings

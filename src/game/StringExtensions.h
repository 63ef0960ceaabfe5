// The fretboard operations on string views, over the table in force
// (GStrings::Extensions, which the audio engine keeps). A view whose `idx`
// has no row in that table counts as having no string: Open gives 0,
// Contains false, SetChord empties its note. main thread
#pragma once

#include <cstdint>
#include <span>

namespace GStrings {

class String;

class StringExtensions {
  public:
    // The open note of the view's string: column 0 of row `idx`.
    static std::uint8_t Open(const String& string);
    // Column 0 <= note <= column 1 of row `idx`.
    static bool Contains(const String& string, std::uint8_t note);
    // The first view whose `idx` is Extensions::GetStringIdx(note); null
    // when none is.
    static String* Get(std::span<String* const> strings, std::uint8_t note);
    // Gives the view the note it sounds at fret `pos`: the open note + pos;
    // a negative pos (−1: not part of the chord) or a note above 127
    // empties it.
    static void SetChord(String& string, int pos);
};

}  // namespace GStrings

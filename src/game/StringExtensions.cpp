/*
 * Looks up a view's row in the current range table by its `idx`, and derives open notes, range
 * checks and fretted notes from it. The table is fetched anew on each call, so results follow a
 * change of table.
 */
#include "game/StringExtensions.h"

#include "audio/GStringsExtensions.h"
#include "game/String.h"

namespace GStrings {

namespace {

using Row = Extensions::Row;

// Row `idx` of the table in force, or null when there is none.
const Row* RowOf(const String& string) {
    const std::span<const Row> table = Extensions::ranges();
    if (string.idx < 0 || static_cast<std::size_t>(string.idx) >= table.size()) return nullptr;
    return &table[static_cast<std::size_t>(string.idx)];
}

}  // namespace

std::uint8_t StringExtensions::Open(const String& string) {
    const Row* row = RowOf(string);
    return row ? (*row)[0] : 0;
}

bool StringExtensions::Contains(const String& string, std::uint8_t note) {
    const Row* row = RowOf(string);
    return row && (*row)[0] <= note && note <= (*row)[1];
}

String* StringExtensions::Get(std::span<String* const> strings, std::uint8_t note) {
    const int idx = Extensions::GetStringIdx(note);
    for (String* view : strings) {
        if (view && view->idx == idx) return view;
    }
    return nullptr;
}

void StringExtensions::SetChord(String& string, int pos) {
    const Row* row = RowOf(string);
    // Added as an int, so an open note of 120 at fret 10 gives 130 and is refused before the
    // narrowing cast; 40 at fret 3 gives 43.
    const int note = row ? (*row)[0] + pos : -1;
    if (!row || pos < 0 || note > 127) {
        string.note.reset();
        return;
    }
    string.note = static_cast<std::uint8_t>(note);
}

}  // namespace GStrings

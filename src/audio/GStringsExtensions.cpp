/*
 * Finds a note's string by scanning the current instrument's table upward.
 */
#include "audio/GStringsExtensions.h"

namespace GStrings {

std::span<const Extensions::Row> Extensions::ranges() {
    if (instrument() == Midi::Instrument::Bass) return bass;
    return guitar;
}

int Extensions::GetStringIdx(std::uint8_t note) {
    const std::span<const Row> table = ranges();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // On guitar, note 57 passes 44, 49 and 54 and stops at 58, giving 3.
        if (table[i][1] >= note) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace GStrings

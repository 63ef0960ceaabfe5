/*
 * Reworks voices and parsed songs by plain arithmetic, keeping no state of its own. A song is
 * first merged into one track, then its note events are folded in place by octaves. A fade only
 * rewrites the frame bounds of a voice copy, which the caller has to put back.
 */
#include "audio/MidiExtensions.h"

#include <algorithm>

#include "platform/media/SmfReader.h"

namespace Midi {

using platform::SmfReader;
using platform::SongEvent;

Voice Extensions::Fade(Voice vc, int fadeSamples) {
    const std::int64_t left = static_cast<std::int64_t>(vc.nl) - vc.p;
    // With p = 1000, nl = 5000 and fadeSamples = 2000, fl becomes 2000 and the last frame 2999.
    vc.fl = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, std::max(fadeSamples, 0)));
    vc.f = true;
    vc.fs = vc.p;
    // fl + fs − 1 may be −1 for a voice that has not begun: as an unsigned
    // last frame that would never end, so such a voice ends before frame 0.
    const std::int64_t last = static_cast<std::int64_t>(vc.fl) + vc.fs - 1;
    if (last < 0) {
        vc.nl = 0;
        // Leaves p past nl = 0, which marks the voice as over; a p already above 1 is kept.
        vc.p = std::max(vc.p, 1);
        vc.fs = vc.p;
    } else {
        vc.nl = static_cast<std::uint32_t>(last);
    }
    return vc;
}

platform::SongFile& Extensions::ProcessMidi(platform::SongFile& file, std::uint8_t lower,
                                            std::uint8_t upper) {
    SmfReader::Merge(file);
    KeepInAllowedRange(file, lower, upper);
    return file;
}

platform::SongFile& Extensions::ProcessMidi(platform::SongFile& file,
                                            const IMIDI2AudioSource& bank) {
    return ProcessMidi(file, bank.lower(), bank.upper());
}

void Extensions::KeepInAllowedRange(platform::SongFile& file, std::uint8_t lower,
                                    std::uint8_t upper) {
    // Note-offs get the same fold as note-ons, so each pair still names the same note.
    for (const auto kind : {SongEvent::Kind::NoteOn, SongEvent::Kind::NoteOff}) {
        for (const auto& event : SmfReader::EventsOfKind(file, kind, SongEvent::MetaKind::None)) {
            event->note = Fold(event->note, lower, upper);
        }
    }
}

std::uint8_t Extensions::Fold(std::uint8_t note, std::uint8_t lower, std::uint8_t upper) {
    if (note < lower) {
        const int d = lower - note;
        // With lower = 40, note 38 becomes 50, and 28, a full octave below, becomes 52 rather than
        // 40. The result stays in range as long as the range spans at least 12 semitones.
        return static_cast<std::uint8_t>(lower + 12 - d % 12);
    }
    if (note > upper) {
        const int d = note - upper;
        return static_cast<std::uint8_t>(upper - 12 + d % 12);
    }
    return note;
}

}  // namespace Midi

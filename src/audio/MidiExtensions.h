// Helpers of the voice mixer and the song sequencer: the fade of a voice and
// the preparation of a parsed song (one merged track, every note folded into
// the instrument's range).
//
// Fade: any thread (a pure function). ProcessMidi / KeepInAllowedRange: the
// thread that owns the song file.
#pragma once

#include <cstdint>

#include "audio/IMIDI2AudioSource.h"
#include "audio/Voice.h"
#include "platform/media/SongFile.h"

namespace Midi {

class Extensions {
  public:
    // A copy of `vc` set to fade out from its current frame over
    // min(frames left, fadeSamples) frames (never less than 0): f := true,
    // fs := p, fl := clamp(nl − p, 0, fadeSamples), nl := fs + fl − 1. With
    // fl = 0 the voice ends before it is mixed again. Fading a fading voice
    // starts a new fade from its current frame.
    static Voice Fade(Voice vc, int fadeSamples);

    // Merges the file's tracks into one, then folds its notes into
    // [lower, upper]. Returns `file`.
    static platform::SongFile& ProcessMidi(platform::SongFile& file, std::uint8_t lower,
                                           std::uint8_t upper);
    // The same with the bank's range.
    static platform::SongFile& ProcessMidi(platform::SongFile& file, const IMIDI2AudioSource& bank);

    // Folds every note-on event, then every note-off event, into
    // [lower, upper] by whole octaves: a note d below `lower` becomes
    // lower + 12 − (d mod 12), a note d above `upper` becomes
    // upper − 12 + (d mod 12); notes inside stay.
    static void KeepInAllowedRange(platform::SongFile& file, std::uint8_t lower,
                                   std::uint8_t upper);
    // The fold of one note.
    static std::uint8_t Fold(std::uint8_t note, std::uint8_t lower, std::uint8_t upper);
};

}  // namespace Midi

// Reads Standard MIDI Files (formats 0, 1 and 2): the header chunk "MThd",
// track chunks "MTrk", other chunks skipped; running status, meta and
// system-exclusive events (F0 and F7) read and kept; a note-on with velocity
// 0 is reported as a note-off. A truncated or malformed file gives an error
// naming the fault and its byte offset, never a crash or a read outside the
// bytes. Any thread.
//
// Choices where files vary or break the rules:
// - Meta and system-exclusive events cancel running status; a data byte
//   without a status before it is an error.
// - A track chunk without an end-of-track event ends at its chunk's end (no
//   end-of-track event is made up); bytes after end-of-track are ignored.
// - Chunks other than "MTrk" are skipped; once the header's track count is
//   read, the rest of the file is ignored. Fewer track chunks than the count
//   is an error.
// - A division in SMPTE frames (top bit set) or of 0 ticks per quarter note
//   is refused: the sequencer could not time such a song right.
// - Status bytes F1-F6 and F8-FE (not allowed in a file), a set-tempo event
//   with fewer than 3 data bytes and a format above 2 are errors.
// - Messages are "track <i>: <fault> at byte <offset>" for faults inside a
//   track (i the index the track would have in `tracks`), "<fault> at byte
//   <offset>" otherwise; the offset counts from the start of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/media/SongFile.h"

namespace platform {

class SmfReader {
  public:
    struct Result {
        std::optional<SongFile> file;
        std::string error;  // when file is empty: "<fault> at byte <offset>"
    };
    static Result Parse(std::span<const std::uint8_t> bytes);

    // All tracks merged into one: the events of the file in order of absolute
    // time; events at the same time keep the order of their tracks and, within
    // a track, their file order; times again ticks since the previous event;
    // totalTime the tick of the last event.
    static void Merge(SongFile& file);
    // Every event, over all tracks in order and in file order within each,
    // whose kind and metaKind both equal the given ones (the records themselves).
    static std::vector<SongEventPtr> EventsOfKind(const SongFile& file, SongEvent::Kind kind,
                                                  SongEvent::MetaKind metaKind);
    // 60 000 000 / microseconds per quarter of the first set-tempo event
    // (integer division); nullopt without one (or with a tempo of 0).
    static std::optional<int> FirstTempo(const SongFile& file);
    // Note-on channel events.
    static std::vector<SongEventPtr> NoteOns(const SongFile& file);
};

}  // namespace platform

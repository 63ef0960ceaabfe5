// A Standard MIDI File as the song sequencer uses it: tracks of events in
// file order, each event's time the ticks since the previous event of its
// track (until a sequencer re-times a copy into sample positions).
//
// Events are shared by reference: a track owns its events through
// shared_ptr, and lists taken from it (EventsOfKind, NoteOns) point at the
// same records, so re-timing a track is seen through every list. The events
// of one parse live in one block that all their pointers share, so any one
// pointer kept keeps the whole block. Main thread or one worker at a time;
// the audio thread only reads `time` and `note` of events in a list it was
// handed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct SongEvent {
    enum class Kind : std::uint8_t {
        None,  // meta and system-exclusive events
        NoteOn,
        NoteOff,
        KeyAftertouch,
        Controller,
        ProgramChange,
        ChannelAftertouch,
        PitchBend,
        Other,
    };
    enum class MetaKind : std::uint8_t {
        None,  // channel and system-exclusive events
        SequenceNumber,
        Text,
        Copyright,
        TrackName,
        Instrument,
        Lyric,
        Marker,
        CuePoint,
        ChannelPrefix,
        EndOfTrack,
        SetTempo,
        SmpteOffset,
        TimeSignature,
        KeySignature,
        SequencerSpecific,
        Other,
    };

    std::uint32_t time = 0;
    Kind kind = Kind::None;
    MetaKind metaKind = MetaKind::None;
    // The event's values: for set-tempo the first is microseconds per quarter
    // note; for every other meta event (text ones included) and for system-
    // exclusive events the data bytes, each 0-255; empty for channel events.
    std::vector<std::int32_t> params;
    std::uint8_t note = 0;      // first data byte of a channel event
    std::uint8_t velocity = 0;  // second data byte
    std::uint8_t channel = 0;
    // The status byte as in the file (running status resolved): 0x8n-0xEn for
    // channel events, 0xF0 or 0xF7 for system-exclusive events, 0xFF for meta.
    std::uint8_t status = 0;
    std::uint8_t metaType = 0;  // the meta event's type byte (0x51 for set-tempo)
};

using SongEventPtr = std::shared_ptr<SongEvent>;

struct SongTrack {
    std::vector<SongEventPtr> events;
    std::uint64_t totalTime = 0;
};

struct SongFile {
    std::vector<SongTrack> tracks;
    int ticksPerQuarter = 0;
    int bpm = 0;
    int format = 0;  // 0, 1 or 2 as in the header
};
}  // namespace platform

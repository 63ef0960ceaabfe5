/*
 * Tests the reader of Standard MIDI Files on byte strings assembled by hand with the helpers of
 * smftest. Parsing gives either a song, whose tracks hold events with delta times, or an error
 * text naming the fault and its byte offset. Merging then rewrites a song in place into one track,
 * and the queries for note-ons, events of a kind and the first tempo read from a song in either
 * state. The later tests feed damaged files and compare messages and offsets, so those texts are
 * part of what is fixed here.
 */
#include "platform/media/SmfReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/SmfBytes.h"

namespace {

using platform::SmfReader;
using platform::SongEvent;
using platform::SongFile;
using smftest::Be;
using smftest::Bytes;
using smftest::Cat;
using smftest::Chunk;
using smftest::END_OF_TRACK;
using smftest::Header;
using smftest::Tempo;
using smftest::Track;
using smftest::Vlq;
using Kind = SongEvent::Kind;
using Meta = SongEvent::MetaKind;

// Parses bytes that should be valid. It returns a value, and gtest's ASSERT macros need a void
// function, so a failure is only noted and an empty song comes back. Tests that index into tracks
// or events therefore check the sizes with ASSERT first.
SongFile ParseOk(const Bytes& bytes) {
    auto result = SmfReader::Parse(bytes);
    EXPECT_TRUE(result.file.has_value()) << result.error;
    return result.file ? *result.file : SongFile{};
}

// Track 0: tempo and C4 at tick 0, its note-off at 480. Track 1: E4 at tick 0,
// G4 at 240 and its note-off at 480.
Bytes TwoTrackSong() {
    // The low four bits of a status byte are the channel, so track 0 plays on channel 0 and track
    // 1 on channel 1. Vlq(480) is the two bytes 0x83 0x60, as 3 * 128 + 96 = 480. E4 gets no
    // note-off, which the event counts below rely on.
    return Cat(
        {Header(1, 2, 480),
         Track(
             Cat({Tempo(0, 500000), {0x00, 0x90, 60, 100}, Vlq(480), {0x80, 60, 0}, END_OF_TRACK})),
         Track(Cat({{0x00, 0x91, 64, 90},
                    Vlq(240),
                    {0x91, 67, 80},
                    Vlq(240),
                    {0x81, 67, 0},
                    END_OF_TRACK}))});
}

TEST(SmfReaderTest, ParsesTracksInFileOrderWithDeltaTimes) {
    const SongFile file = ParseOk(TwoTrackSong());
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.ticksPerQuarter, 480);
    ASSERT_EQ(file.tracks.size(), 2u);
    const auto& t1 = file.tracks[1].events;
    ASSERT_EQ(t1.size(), 4u);
    // Times are deltas from the event before in the same track, not absolute ticks: G4 has 240 and
    // its note-off another 240, which add up to the track's total of 480.
    EXPECT_EQ(t1[1]->time, 240u);
    EXPECT_EQ(t1[1]->kind, Kind::NoteOn);
    EXPECT_EQ(t1[1]->note, 67);
    EXPECT_EQ(t1[1]->velocity, 80);
    EXPECT_EQ(t1[1]->channel, 1);
    EXPECT_EQ(t1[1]->status, 0x91);
    EXPECT_EQ(t1[3]->metaKind, Meta::EndOfTrack);
    EXPECT_EQ(file.tracks[0].totalTime, 480u);
    EXPECT_EQ(file.tracks[1].totalTime, 480u);
}

TEST(SmfReaderTest, MergeOrdersByTickThenTrackThenFileOrder) {
    SongFile file = ParseOk(TwoTrackSong());
    // Taken before the merge so that the same records can be recognised by identity afterwards,
    // when their places and deltas have changed.
    const auto tempo = file.tracks[0].events[0];
    const auto c4 = file.tracks[0].events[1];
    const auto e4 = file.tracks[1].events[0];
    SmfReader::Merge(file);
    ASSERT_EQ(file.tracks.size(), 1u);
    const auto& events = file.tracks[0].events;
    struct Expected {
        Kind kind;
        Meta meta;
        int note;
        std::uint32_t delta;
    };
    // At tick 480 the whole rest of track 0 goes before that of track 1, so the first end-of-track
    // stands ahead of G4's note-off. Both end-of-track events are kept, and code walking a merged
    // track must not stop at the first. Deltas are rewritten against the new neighbour: C4's
    // note-off had 480 and now has 240, since G4 comes 240 ticks before it.
    const std::vector<Expected> expected = {
        {Kind::None, Meta::SetTempo, 0, 0},   {Kind::NoteOn, Meta::None, 60, 0},
        {Kind::NoteOn, Meta::None, 64, 0},    {Kind::NoteOn, Meta::None, 67, 240},
        {Kind::NoteOff, Meta::None, 60, 240}, {Kind::None, Meta::EndOfTrack, 0, 0},
        {Kind::NoteOff, Meta::None, 67, 0},   {Kind::None, Meta::EndOfTrack, 0, 0},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]->kind, expected[i].kind);
        EXPECT_EQ(events[i]->metaKind, expected[i].meta);
        if (expected[i].kind != Kind::None) {
            EXPECT_EQ(events[i]->note, expected[i].note);
        }
        EXPECT_EQ(events[i]->time, expected[i].delta);
    }
    // The records themselves moved, not copies.
    EXPECT_EQ(events[0], tempo);
    EXPECT_EQ(events[1], c4);
    EXPECT_EQ(events[2], e4);
    EXPECT_EQ(file.tracks[0].totalTime, 480u);

    // Only the three note-ons of the eight merged events come back, in merged order, and again as
    // the same records.
    const auto noteOns = SmfReader::NoteOns(file);
    ASSERT_EQ(noteOns.size(), 3u);
    EXPECT_EQ(noteOns[0], c4);
    EXPECT_EQ(noteOns[2]->note, 67);
}

TEST(SmfReaderTest, MergeOfManyTracksBreaksTiesByTrackThenFileOrder) {
    // Each note names its event: ten times the track plus its place in it.
    // Track 3 is empty; ticks are 0, 10 and 20 only, so most events tie.
    const Bytes bytes =
        Cat({Header(1, 5, 96), Track({0x00, 0x90, 1, 1, 10, 2, 1, 0, 3, 1}),
             Track({10, 0x90, 11, 1, 0, 12, 1, 10, 13, 1}), Track({0x00, 0x90, 21, 1, 20, 22, 1}),
             Track({}), Track({10, 0x90, 41, 1, 10, 42, 1})});
    // By tick, the notes are 1 and 21 at 0, then 2, 3, 11, 12 and 41 at 10, then 13, 22 and 42 at
    // 20. Within a tick, a lower track is emptied of its events before the next one gets its turn.
    SongFile file = ParseOk(bytes);
    SmfReader::Merge(file);
    const std::vector<int> notes = {1, 21, 2, 3, 11, 12, 41, 13, 22, 42};
    // Only the first event of a new tick carries a delta; those tied with it have 0.
    const std::vector<std::uint32_t> deltas = {0, 0, 10, 0, 0, 0, 0, 10, 0, 0};
    ASSERT_EQ(file.tracks.size(), 1u);
    const auto& events = file.tracks[0].events;
    // Ten notes in and ten events out: none of these tracks has an end-of-track event, and neither
    // parsing nor merging adds one.
    ASSERT_EQ(events.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]->note, notes[i]);
        EXPECT_EQ(events[i]->time, deltas[i]);
    }
    EXPECT_EQ(file.tracks[0].totalTime, 20u);
}

TEST(SmfReaderTest, MergeKeepsTicksBeyond32BitsAndLeavesOneTrackForNone) {
    // Each delta is the largest a 4-byte quantity holds; 20 of them pass 2^32.
    Bytes events;
    // The same bytes repeat 20 times: a delta of 0x0FFFFFFF ticks and a note-on. Sixteen such
    // deltas still stay 16 below 2^32; the 17th passes it, so ticks summed in 32 bits would wrap
    // and sort the late notes wrongly.
    for (int i = 0; i < 20; ++i) events = Cat({events, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1}});
    const Bytes bytes = Cat({Header(1, 2, 96), Track(events), Track(Cat({Vlq(5), {0x90, 61, 1}}))});
    SongFile file = ParseOk(bytes);
    EXPECT_EQ(file.tracks[0].events[0]->time, 0x0FFFFFFFu);
    SmfReader::Merge(file);
    const auto& merged = file.tracks[0].events;
    ASSERT_EQ(merged.size(), 21u);
    EXPECT_EQ(merged[0]->note, 61);
    EXPECT_EQ(merged[0]->time, 5u);
    // The note of track 1 at tick 5 now comes first, so the first long delta shrinks by 5. The
    // single deltas still fit 32 bits; only their sum needs more.
    EXPECT_EQ(merged[1]->time, 0x0FFFFFFFu - 5);
    // The ull suffix matters: 20 times 0x0FFFFFFF is 5,368,709,100, which a 32-bit product would
    // cut.
    EXPECT_EQ(file.tracks[0].totalTime, 20ull * 0x0FFFFFFF);

    // A header announcing no tracks is valid. Merging still leaves one track, so code that reads
    // tracks[0] after a merge needs no special case.
    SongFile empty = ParseOk(Header(0, 0, 96));
    SmfReader::Merge(empty);
    ASSERT_EQ(empty.tracks.size(), 1u);
    EXPECT_TRUE(empty.tracks[0].events.empty());
    EXPECT_EQ(empty.tracks[0].totalTime, 0u);
}

TEST(SmfReaderTest, RunningStatusAndVelocityZeroNoteOn) {
    const Bytes track = Cat({{0x00, 0x92, 60, 100},     // note-on, channel 2
                             {0x10, 62, 0},             // running: velocity 0 → note-off
                             {0x00, 0xC3, 5},           // program change, 1 data byte
                             {0x00, 7},                 // running program change
                             {0x00, 0xE4, 0x01, 0x40},  // pitch bend, 2 data bytes
                             {0x00, 0x02, 0x41},
                             END_OF_TRACK});
    const SongFile file = ParseOk(Cat({Header(0, 1, 96), Track(track)}));
    const auto& e = file.tracks[0].events;
    ASSERT_EQ(e.size(), 7u);
    struct Expected {
        Kind kind;
        int channel, note, velocity, status;
    };
    // The two data bytes land in note and velocity whatever the event is: pitch bend keeps its low
    // byte in note, and a program change has its number there and velocity 0. A note-on with
    // velocity 0 becomes a note-off in kind, but its status stays 0x92. Running events report the
    // status they inherited.
    const std::vector<Expected> expected = {
        {Kind::NoteOn, 2, 60, 100, 0x92},     {Kind::NoteOff, 2, 62, 0, 0x92},
        {Kind::ProgramChange, 3, 5, 0, 0xC3}, {Kind::ProgramChange, 3, 7, 0, 0xC3},
        {Kind::PitchBend, 4, 1, 0x40, 0xE4},  {Kind::PitchBend, 4, 2, 0x41, 0xE4},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i]->kind, expected[i].kind);
        EXPECT_EQ(e[i]->metaKind, Meta::None);
        EXPECT_EQ(e[i]->channel, expected[i].channel);
        EXPECT_EQ(e[i]->note, expected[i].note);
        EXPECT_EQ(e[i]->velocity, expected[i].velocity);
        EXPECT_EQ(e[i]->status, expected[i].status);
    }
    EXPECT_EQ(e[1]->time, 0x10u);
    // There is no 0x8n byte in this track, so the one note-off found is the converted note-on.
    EXPECT_TRUE(SmfReader::EventsOfKind(file, Kind::NoteOff, Meta::None)[0] == e[1]);
}

TEST(SmfReaderTest, SysexKeptAndUnknownChunksSkipped) {
    const Bytes bytes = Cat({Header(1, 2, 96), Chunk("XFIH", {1, 2, 3}),
                             Track(Cat({{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7},
                                        {0x00, 0xF7, 0x01, 0x90},
                                        {0x00, 0x90, 60, 1},
                                        END_OF_TRACK})),
                             Chunk("junk", {}), Track(Cat({{0x05, 0x80, 60, 0}, END_OF_TRACK}))});
    // The header announces 2 tracks and the file holds four chunks after it. The two with other
    // IDs, one of them empty, neither count as tracks nor shift the track order.
    const SongFile file = ParseOk(bytes);
    ASSERT_EQ(file.tracks.size(), 2u);
    // Channel events have a kind and meta events a meta kind, so asking for neither leaves just
    // the two sysex events.
    const auto sysex = SmfReader::EventsOfKind(file, Kind::None, Meta::None);
    ASSERT_EQ(sysex.size(), 2u);
    EXPECT_EQ(sysex[0]->status, 0xF0);
    // The parameters are the bytes after the length: the length byte itself is dropped, while a
    // closing 0xF7 that it covers is kept.
    EXPECT_EQ(sysex[0]->params, (std::vector<std::int32_t>{0x7E, 0x7F, 0xF7}));
    EXPECT_EQ(sysex[1]->status, 0xF7);
    EXPECT_EQ(sysex[1]->params, (std::vector<std::int32_t>{0x90}));
    EXPECT_EQ(file.tracks[0].events[2]->kind, Kind::NoteOn);
    EXPECT_EQ(file.tracks[1].events[0]->time, 5u);
}

TEST(SmfReaderTest, MetaEventsKeepTheirValues) {
    struct Case {
        Bytes event;
        Meta kind;
        std::vector<std::int32_t> params;
    };
    // Set-tempo is joined into one number, 0x070AE2 = 461538; the other events give one parameter
    // per byte. Bytes stay unsigned, so a key signature of three flats reads 0xFD and not -3, and
    // code that uses it must convert the sign itself. A type without a name of its own becomes
    // Other.
    const std::vector<Case> cases = {
        {{0xFF, 0x51, 0x03, 0x07, 0x0A, 0xE2}, Meta::SetTempo, {461538}},
        {{0xFF, 0x58, 0x04, 6, 3, 24, 8}, Meta::TimeSignature, {6, 3, 24, 8}},
        {{0xFF, 0x59, 0x02, 0xFD, 0x01}, Meta::KeySignature, {0xFD, 1}},
        {{0xFF, 0x54, 0x05, 0x60, 0, 3, 0, 0}, Meta::SmpteOffset, {0x60, 0, 3, 0, 0}},
        {{0xFF, 0x03, 0x02, 'G', 't'}, Meta::TrackName, {'G', 't'}},
        {{0xFF, 0x05, 0x00}, Meta::Lyric, {}},
        {{0xFF, 0x00, 0x02, 0x00, 0x07}, Meta::SequenceNumber, {0, 7}},
        {{0xFF, 0x21, 0x01, 0x02}, Meta::Other, {2}},
        {{0xFF, 0x7F, 0x01, 0x43}, Meta::SequencerSpecific, {0x43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event[1]));
        const SongFile file =
            ParseOk(Cat({Header(0, 1, 96), Track(Cat({{0x00}, c.event, END_OF_TRACK}))}));
        ASSERT_EQ(file.tracks.size(), 1u);
        ASSERT_FALSE(file.tracks[0].events.empty());
        const auto& e = *file.tracks[0].events[0];
        EXPECT_EQ(e.metaKind, c.kind);
        EXPECT_EQ(e.kind, Kind::None);
        // The raw type byte is kept beside the meta kind, which is what still tells events apart
        // when the kind is Other.
        EXPECT_EQ(e.metaType, c.event[1]);
        EXPECT_EQ(e.params, c.params);
    }
}

TEST(SmfReaderTest, FirstTempoInBeatsPerMinute) {
    struct Case {
        const char* name;
        Bytes events;
        std::optional<int> bpm;
    };
    // The rate is 60,000,000 divided by the microseconds per quarter note, with the fraction
    // dropped: 461538 gives 130, and 0xFFFFFF gives 3 although the quotient is about 3.58. A tempo
    // of zero gives no value, as there is nothing to divide by.
    const std::vector<Case> cases = {
        {"130", Tempo(0, 461538), 130},
        {"120", Tempo(0, 500000), 120},
        {"first of two", Cat({Tempo(0, 500000), Tempo(96, 1000000)}), 120},
        {"integer division", Tempo(0, 0xFFFFFF), 3},
        {"none", {0x00, 0x90, 60, 1}, std::nullopt},
        {"zero", Tempo(0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SongFile file =
            ParseOk(Cat({Header(0, 1, 96), Track(Cat({c.events, END_OF_TRACK}))}));
        EXPECT_EQ(SmfReader::FirstTempo(file), c.bpm);
    }
    // The first in track order, not in time: track 1's tempo is earlier in ticks.
    const SongFile file =
        ParseOk(Cat({Header(1, 2, 96), Track(Tempo(50, 1000000)), Track(Tempo(0, 500000))}));
    // Track 0's 1,000,000 microseconds win, giving 60, though they apply only from tick 50; track
    // 1's tempo at tick 0 would have given 120. Merging first would put the tempos in time order
    // and so change the answer.
    EXPECT_EQ(SmfReader::FirstTempo(file), 60);
}

TEST(SmfReaderTest, MissingEndOfTrackToleratedAndBytesAfterItIgnored) {
    // Track 0 just stops after its note-off. In track 1 the bytes after the end-of-track event
    // would be faults if they were read, starting with the status 0xF4.
    const Bytes bytes = Cat({Header(2, 2, 96), Track({0x00, 0x90, 60, 1, 0x10, 0x80, 60, 0}),
                             Track(Cat({END_OF_TRACK, {0xF4, 0xFF, 0x90}}))});
    const SongFile file = ParseOk(bytes);
    EXPECT_EQ(file.format, 2);
    ASSERT_EQ(file.tracks.size(), 2u);
    ASSERT_EQ(file.tracks[0].events.size(), 2u);
    EXPECT_EQ(file.tracks[0].events[1]->kind, Kind::NoteOff);
    // Without an end-of-track event, the total is the tick of the last event, here 0x10.
    EXPECT_EQ(file.tracks[0].totalTime, 0x10u);
    EXPECT_EQ(file.tracks[1].events.size(), 1u);
}

// One damaged file and the error expected for it. Fault and offset are held apart and joined by
// the test into "fault at byte offset".
struct Malformed {
    const char* name;
    Bytes bytes;
    std::string fault;  // the whole message but for the offset
    std::size_t offset;
};

// Offsets: the header chunk is bytes 0-13, the first track chunk starts at 14
// and its events at 22.
std::vector<Malformed> MalformedCases() {
    // A one-track header for the rows that damage only what follows it. An event cut short is
    // reported at its delta time, where the event starts, but a bad status or data byte at its own
    // place and an overlong quantity at its first byte. For "delta past its chunk", the first
    // event fills bytes 22-25, so the lone 0x81 is at 26. For the missing third track, 14 + 12 + 8
    // + 12 gives 46, the end of the file.
    const Bytes h = Header(0, 1, 96);
    return {
        {"empty", {}, "file too short for a header chunk (0 bytes)", 0},
        {"wrong magic", Cat({Chunk("RIFF", Be(0, 6)), Track(END_OF_TRACK)}),
         "not a Standard MIDI File: no \"MThd\" header chunk", 0},
        {"short header",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1},
         "header chunk runs past the end of the file",
         4},
        {"header length below 6", Cat({Chunk("MThd", {0, 0, 0, 1}), Track(END_OF_TRACK)}),
         "header chunk length 4 is below 6", 4},
        {"format 3", Cat({Header(3, 1, 96), Track(END_OF_TRACK)}), "unsupported format 3", 8},
        {"SMPTE division", Cat({Header(0, 1, 0xE728), Track(END_OF_TRACK)}),
         "SMPTE time division (25 frames/s, 40 ticks per frame) is not supported", 12},
        {"zero division", Cat({Header(0, 1, 0), Track(END_OF_TRACK)}),
         "time division of 0 ticks per quarter note", 12},
        {"truncated track", Cat({h, {'M', 'T', 'r', 'k', 0, 0, 0, 20, 0, 0x90, 60}}),
         "track 0: chunk runs past the end of the file", 14},
        {"truncated chunk header", Cat({h, {'M', 'T', 'r', 'k', 0, 0}}),
         "track 0: chunk header runs past the end of the file", 14},
        {"unknown chunk past the end", Cat({h, {'a', 'b', 0x01, 'd', 0, 0, 1, 0}}),
         "chunk \"ab?d\" runs past the end of the file", 14},
        {"track count above chunks",
         Cat({Header(1, 3, 96), Track(END_OF_TRACK), Chunk("XFIH", {}), Track(END_OF_TRACK)}),
         "track 2: missing, the header announces 3 tracks and the file ends after 2", 46},
        {"event past its chunk", Cat({h, Track({0x00, 0x90, 60}), Track(END_OF_TRACK)}),
         "track 0: event runs past the end of its chunk", 22},
        {"delta past its chunk", Cat({h, Track({0x00, 0x90, 60, 1, 0x81})}),
         "track 0: event runs past the end of its chunk", 26},
        {"sysex past its chunk", Cat({h, Track({0x00, 0xF0, 0x05, 1, 2})}),
         "track 0: event runs past the end of its chunk", 22},
        {"meta past its chunk", Cat({h, Track({0x00, 0x90, 60, 1, 0x00, 0xFF})}),
         "track 0: event runs past the end of its chunk", 26},
        {"VLQ of 5 bytes", Cat({h, Track({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1})}),
         "track 0: variable-length quantity longer than 4 bytes", 22},
        {"VLQ of 5 bytes in a length",
         Cat({h, Track({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x01, 0})}),
         "track 0: variable-length quantity longer than 4 bytes", 25},
        {"data byte with high bit", Cat({h, Track({0x00, 0x90, 60, 0x80})}),
         "track 0: data byte 0x80 has its high bit set", 25},
        {"running status with no previous status", Cat({h, Track({0x00, 60, 100})}),
         "track 0: data byte 0x3C with no running status", 23},
        {"running status after meta",
         Cat({h, Track({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x01, 0x00, 0x00, 61, 1})}),
         "track 0: data byte 0x3D with no running status", 31},
        {"running status after sysex",
         Cat({h, Track({0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 61, 1})}),
         "track 0: data byte 0x3D with no running status", 31},
        {"status not allowed in a file", Cat({h, Track({0x00, 0xF8})}),
         "track 0: status byte 0xF8 is not allowed in a file", 23},
        {"short set-tempo", Cat({h, Track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})}),
         "track 0: set-tempo event with 2 data bytes (needs 3)", 22},
        {"fault in the second track",
         Cat({Header(1, 2, 96), Track(END_OF_TRACK), Track({0x00, 0x90, 0x90})}),
         "track 1: data byte 0x90 has its high bit set", 36},
    };
}

TEST(SmfReaderTest, MalformedFilesGiveAnErrorNamingTheFaultAndOffset) {
    for (const Malformed& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        const auto result = SmfReader::Parse(c.bytes);
        EXPECT_FALSE(result.file.has_value());
        // The whole message is compared, so rewording a fault in the reader means changing the
        // table with it.
        EXPECT_EQ(result.error, c.fault + " at byte " + std::to_string(c.offset));
    }
}

TEST(SmfReaderTest, FaultsWithManyBytesLeftInTheChunkAreReportedAlike) {
    // The same faults as near a chunk's end, each followed by enough valid
    // bytes that a whole channel event would fit after it.
    struct Case {
        const char* name;
        Bytes events;
        std::string fault;
        std::size_t offset;
    };
    const std::vector<Case> cases = {
        {"data byte with high bit",
         {0x00, 0x90, 60, 0x80},
         "data byte 0x80 has its high bit set",
         25},
        {"first data byte with high bit",
         {0x00, 0xC0, 0x85},
         "data byte 0x85 has its high bit set",
         24},
        {"running status with no previous status",
         {0x00, 60, 100},
         "data byte 0x3C with no running status",
         23},
        {"running status after meta",
         {0x00, 0x90, 60, 1, 0x00, 0xFF, 0x01, 0x00, 0x00, 61, 1},
         "data byte 0x3D with no running status",
         31},
        {"VLQ of 5 bytes",
         {0x81, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1},
         "variable-length quantity longer than 4 bytes",
         22},
        {"status not allowed in a file",
         {0x00, 0xF8},
         "status byte 0xF8 is not allowed in a file",
         23},
    };
    // Twelve bytes of sound events follow each fault. The chunk is long enough either way, so the
    // reader has to name the bad byte itself and cannot fall back on running out of data.
    const Bytes valid = Cat({{0x00, 0x90, 60, 1, 0x00, 0x80, 60, 0}, END_OF_TRACK});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            SmfReader::Parse(Cat({Header(0, 1, 96), Track(Cat({c.events, valid}))}));
        EXPECT_FALSE(result.file.has_value());
        // The table leaves out the "track 0: " prefix, as there is just one track; it is added
        // here.
        EXPECT_EQ(result.error, "track 0: " + c.fault + " at byte " + std::to_string(c.offset));
    }
}

TEST(SmfReaderTest, EveryTruncationOfAValidFileFailsWithinItsBytes) {
    // Copied into a buffer of exactly the prefix length each time, so the
    // address sanitizer sees any read past the end.
    const Bytes whole = Cat({TwoTrackSong(), Track(Cat({{0x00, 0xF0, 0x02, 0x01, 0xF7},
                                                        {0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8},
                                                        {0x83, 0x60, 0xB0, 7, 100},
                                                        END_OF_TRACK}))});
    Bytes three = whole;
    // The third track was appended behind a header that still announces 2. Left so, the prefix
    // ending right after the second track would be a complete file, and the loop below would meet
    // a success. Byte 11 is the low half of the count, after 8 bytes of chunk header and 2 of
    // format.
    three[11] = 3;  // the header's track count
    // Shows that the full file is sound, so the failures below come from the cut alone.
    ASSERT_TRUE(SmfReader::Parse(three).file.has_value());
    // Runs from the empty file to one byte short of the whole. Each cut leaves either a chunk that
    // is too short or fewer tracks than announced, so none may parse.
    for (std::size_t n = 0; n < three.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes prefix(three.begin(), three.begin() + static_cast<std::ptrdiff_t>(n));
        const auto result = SmfReader::Parse(prefix);
        EXPECT_FALSE(result.file.has_value());
        // The fault differs with the place of the cut, so only the offset part, which every error
        // should carry, is looked for.
        EXPECT_NE(result.error.find(" at byte "), std::string::npos) << result.error;
    }
}

}  // namespace

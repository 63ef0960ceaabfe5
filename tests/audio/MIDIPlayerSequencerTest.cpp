/*
 * Builds small songs in memory, loads them into the fixture's player and checks the note list that
 * comes out, then renders buffers to see when the notes sound. Loading turns ticks into sample
 * positions and folds notes into the bank's range; changing the tempo computes the positions
 * again. Rendering compares those positions with the sample clock and starts notes whose clips are
 * already decoded, so the playback tests make a bank, load a song, cache clips and call Play
 * before they render.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/MIDIPlayer.h"
#include "audio/MidiExtensions.h"
#include "audio/SongBytes.h"
#include "platform/app/Log.h"
#include "platform/media/SmfReader.h"

namespace {

using audiotest::EngineFixture;
using Midi::MIDIPlayer;
using songtest::Bytes;
using songtest::NoteOff;
using songtest::NoteOn;
using songtest::Song;
using songtest::Tempo;
using songtest::Track;

// 120 bpm, 480 ticks per quarter: notes at ticks 0 and 480, note-off at 960.
Bytes QuarterSong(std::uint32_t microsPerQuarter = 500000) {
    return Song(
        480,
        {Track({Tempo(0, microsPerQuarter), NoteOn(0, 60), NoteOn(480, 64), NoteOff(480, 64)})});
}

class MIDIPlayerSequencerTest : public EngineFixture {
  protected:
    // Loads `bytes` as the game does, into the guitar range.
    MIDIPlayer* Load(const Bytes& bytes, int rate, std::uint8_t lower = 40,
                     std::uint8_t upper = 88) {
        // The bytes are parsed twice because the player takes two separate songs: the working one
        // is timed in samples, while the origin stays in ticks.
        auto origin = MIDIPlayer::GetMidi(bytes);
        auto working = MIDIPlayer::GetMidi(bytes);
        EXPECT_TRUE(origin && working);
        // A fatal assertion can't be used in a function that returns a value, so a failed parse
        // returns null and the caller's assertion stops the test.
        if (!origin || !working) return nullptr;
        return MIDIPlayer::LoadMidiNMT(std::move(*origin), std::move(*working), rate, lower, upper);
    }
    std::vector<std::uint32_t> NoteTimes() const {
        std::vector<std::uint32_t> out;
        for (const auto& e : *player->NoteOn()) out.push_back(e.time);
        return out;
    }
};

TEST_F(MIDIPlayerSequencerTest, TimesNotesOnTheSampleClock) {
    // A quarter at 120 bpm lasts half a second, which is 24000 samples at 48000 Hz. At 44100 Hz,
    // 60 bpm doubles the 22050 to 44100 and 240 bpm halves it to 11025.
    struct Case {
        int rate;
        int bpm;  // 0: the song's own
        std::uint32_t second;
    } cases[] = {{48000, 0, 24000}, {44100, 0, 22050}, {44100, 60, 44100}, {44100, 240, 11025}};
    for (const Case& c : cases) {
        ASSERT_EQ(Load(QuarterSong(), c.rate), player);
        if (c.bpm) player->SetBpm(c.bpm);
        EXPECT_EQ(NoteTimes(), (std::vector<std::uint32_t>{0, c.second})) << c.rate << " " << c.bpm;
        EXPECT_EQ(player->totalTime(), 2 * c.second);
        EXPECT_EQ(player->bpm(), 120);  // the song's own tempo, whatever is in force
        EXPECT_EQ(MIDIPlayer::sampleRate.load(), c.rate);
    }
}

TEST_F(MIDIPlayerSequencerTest, LoadResetsTheClockAndSetsTheFadeLength) {
    player->sample.store(777);
    // Set before the load, which derives the fade length in samples from it: 0.01 s * 44100 = 441.
    player->fade = 0.01f;
    ASSERT_TRUE(Load(QuarterSong(), 44100));
    EXPECT_EQ(player->sample.load(), 0u);
    EXPECT_EQ(MIDIPlayer::fsl.load(), 441);
}

TEST_F(MIDIPlayerSequencerTest, TempoIsTheFirstSetTempoRoundedDown) {
    // 60,000,000 / 461538 is slightly over 130, and the fraction is dropped.
    ASSERT_TRUE(Load(QuarterSong(461538), 44100));
    EXPECT_EQ(player->bpm(), 130);
    EXPECT_EQ(MIDIPlayer::midi->bpm, 130);
}

TEST_F(MIDIPlayerSequencerTest, SongWithoutSetTempoPlaysAt120) {
    ASSERT_TRUE(Load(Song(480, {Track({NoteOn(0, 60), NoteOn(480, 62)})}), 44100));
    EXPECT_EQ(player->bpm(), MIDIPlayer::DEFAULT_BPM);
    EXPECT_EQ(NoteTimes(), (std::vector<std::uint32_t>{0, 22050}));
}

TEST_F(MIDIPlayerSequencerTest, TempoBelowOneCountsAsOne) {
    // The low rate keeps the numbers small: at 1 bpm a quarter lasts 60 seconds, or 6000 samples
    // at 100 Hz.
    ASSERT_TRUE(Load(QuarterSong(), 100));
    player->SetBpm(0);
    EXPECT_EQ(MIDIPlayer::midi->bpm, 1);
    EXPECT_EQ(NoteTimes(), (std::vector<std::uint32_t>{0, 6000}));
    player->SetBpm(-5);
    EXPECT_EQ(NoteTimes(), (std::vector<std::uint32_t>{0, 6000}));
}

// A tempo change leaves the sample clock where it was, at 1234, although the notes around it move.
TEST_F(MIDIPlayerSequencerTest, RetimingPublishesANewListAndKeepsTheOldOneIntact) {
    ASSERT_TRUE(Load(QuarterSong(), 44100));
    player->sample.store(1234);
    const auto before = player->NoteOn();
    player->SetBpm(60);
    const auto after = player->NoteOn();
    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ((*before)[1].time, 22050u);  // the list a reader holds never changes
    EXPECT_EQ((*after)[1].time, 44100u);
    EXPECT_EQ(player->totalTime(), 88200u);
    EXPECT_EQ(player->sample.load(), 1234u);
}

TEST_F(MIDIPlayerSequencerTest, MergedTracksKeepTrackOrderAtEqualTimes) {
    // Times within a track are deltas, so the 60 comes 240 ticks after the 70: a quarter of a
    // second, or 11025 samples.
    const Bytes bytes = Song(
        480, {Track({Tempo(0, 500000), NoteOn(0, 50)}), Track({NoteOn(0, 70), NoteOn(240, 60)})});
    ASSERT_TRUE(Load(bytes, 44100));
    const auto list = player->NoteOn();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].note, 50);
    EXPECT_EQ((*list)[1].note, 70);
    EXPECT_EQ((*list)[2].note, 60);
    EXPECT_EQ((*list)[2].time, 11025u);
}

TEST_F(MIDIPlayerSequencerTest, NotesAreFoldedIntoTheBankRange) {
    const Bytes bytes = Song(480, {Track({NoteOn(0, 28), NoteOn(0, 30), NoteOn(0, 39),
                                          NoteOn(0, 100), NoteOn(0, 89), NoteOff(10, 100)})});
    ASSERT_TRUE(Load(bytes, 44100));
    std::vector<int> notes;
    for (const auto& e : *player->NoteOn()) notes.push_back(e.note);
    // Notes move by whole octaves: 30 becomes 42 and 89 becomes 77. One octave would put 28 on 40
    // and 100 on 88, the very edges of the range, and these go one octave further, to 52 and 76.
    EXPECT_EQ(notes, (std::vector<int>{52, 42, 51, 76, 77}));
    const auto offs = platform::SmfReader::EventsOfKind(
        *MIDIPlayer::midi, platform::SongEvent::Kind::NoteOff, platform::SongEvent::MetaKind::None);
    ASSERT_EQ(offs.size(), 1u);
    // The note-off is folded just like its note-on, so the two still carry the same note.
    EXPECT_EQ(offs[0]->note, 76);
    // The origin copy is folded too, and stays in ticks.
    EXPECT_EQ(platform::SmfReader::NoteOns(*MIDIPlayer::originMidi)[3]->note, 76);
}

TEST_F(MIDIPlayerSequencerTest, CurrentMidiNotesAreThoseExactlyOnTheClock) {
    const Bytes bytes = Song(480, {Track({NoteOn(0, 60), NoteOn(0, 64), NoteOn(480, 67)})});
    ASSERT_TRUE(Load(bytes, 44100));
    EXPECT_EQ(player->currentMidiNotes(), (std::vector<std::uint8_t>{60, 64}));
    // One sample past the chord is enough to give an empty list; the match has no tolerance.
    player->sample.store(1);
    EXPECT_TRUE(player->currentMidiNotes().empty());
    player->sample.store(22050);
    EXPECT_EQ(player->currentMidiNotes(), (std::vector<std::uint8_t>{67}));
}

TEST_F(MIDIPlayerSequencerTest, AFileThatDoesNotParseLeavesThePreviousSong) {
    ASSERT_TRUE(Load(QuarterSong(), 44100));
    const auto list = player->NoteOn();
    MakeBank(40, 88, 10);
    platform::Log::Capture log;
    // The header tag followed by only two of the four length bytes.
    const Bytes junk{'M', 'T', 'h', 'd', 0, 0};
    EXPECT_FALSE(player->LoadMidi(junk));
    EXPECT_EQ(player->NoteOn().get(), list.get());
    EXPECT_EQ(player->totalTime(), 44100u);
    // A division in SMPTE frames cannot be timed either.
    Bytes smpte = QuarterSong();
    // Bytes 12 and 13 of a MIDI file hold the division. A set top bit in the first means SMPTE
    // frames instead of ticks per quarter.
    smpte[12] = 0xE7;
    smpte[13] = 0x28;
    EXPECT_FALSE(player->LoadMidi(smpte));
    EXPECT_EQ(player->NoteOn().get(), list.get());
}

TEST_F(MIDIPlayerSequencerTest, LoadMidiUsesTheOutputRateAndTheBankRange) {
    MakeBank(40, 88, 10);
    ASSERT_TRUE(player->LoadMidi(Song(480, {Track({Tempo(0, 500000), NoteOn(480, 100)})})));
    ASSERT_EQ(player->NoteOn()->size(), 1u);
    EXPECT_EQ((*player->NoteOn())[0].note, 76);
    EXPECT_EQ((*player->NoteOn())[0].time, 22050u);
}

TEST_F(MIDIPlayerSequencerTest, GrabTrackSamplesDecodesTheSongsNotes) {
    Midi::Sound* b = MakeBank(40, 88, 10);
    ASSERT_TRUE(Load(Song(480, {Track({NoteOn(0, 60), NoteOn(0, 64), NoteOn(480, 60)})}), 44100));
    player->GrabTrackSamples();
    EXPECT_TRUE(b->IsCached(60));
    EXPECT_TRUE(b->IsCached(64));
    // Note 60 occurs twice in the song but takes one cache entry.
    EXPECT_EQ(b->CachedCount(), 2);
}

TEST_F(MIDIPlayerSequencerTest, DueNotesStartOnTheirOwnFrame) {
    MakeBank(40, 88, 4, 0.5f);
    // Note 60 at sample 256: exactly the end of the first 256-frame buffer.
    const Bytes bytes = Song(22050, {Track({Tempo(0, 500000), NoteOn(0, 50), NoteOn(256, 60)})});
    // With 22050 ticks to a half-second quarter, one tick is exactly one sample at 44100 Hz.
    ASSERT_TRUE(Load(bytes, 44100));
    ASSERT_EQ((*player->NoteOn())[1].time, 256u);
    player->GrabTrackSamples();
    player->Play();
    std::vector<float> first = Render(256);
    const float level = 0.5f * audiotest::Stored(0.5f);
    EXPECT_FLOAT_EQ(first[0], level);     // note 50 at frame 0
    // Samples are interleaved stereo, so 2 * 4 is the left channel of frame 4, the first one after
    // the four-frame clip.
    EXPECT_FLOAT_EQ(first[2 * 4], 0.0f);  // ended after 4 frames
    EXPECT_EQ(player->v2c.load(), 0);     // note 60 not scheduled yet
    std::vector<float> second = Render(256);
    EXPECT_FLOAT_EQ(second[0], level);
    EXPECT_FLOAT_EQ(second[2 * 3], level);
    EXPECT_FLOAT_EQ(second[2 * 4], 0.0f);
}

TEST_F(MIDIPlayerSequencerTest, ScheduledNoteWaitsForItsFrameWithinTheBuffer) {
    MakeBank(40, 88, 2, 0.5f);
    const Bytes bytes = Song(22050, {Track({Tempo(0, 500000), NoteOn(10, 60)})});
    ASSERT_TRUE(Load(bytes, 44100));
    player->GrabTrackSamples();
    player->Play();
    const std::vector<float> out = Render(16);
    for (int i = 0; i < 16; ++i) {
        // The clip is two frames long and starts at sample 10, so only frames 10 and 11 sound.
        const float want = (i == 10 || i == 11) ? 0.5f * audiotest::Stored(0.5f) : 0.0f;
        EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * i)], want) << i;
    }
}

TEST_F(MIDIPlayerSequencerTest, NotesAreNotScheduledInChordsModeOrWithoutCachedSamples) {
    // A bank without a clip for 62: the load cannot decode it.
    MakeBank(40, 61, 100, 0.5f);
    ASSERT_TRUE(Load(Song(480, {Track({NoteOn(0, 60), NoteOn(0, 62)})}), 44100));
    player->Play();
    MIDIPlayer::audioEngineOnly.store(true);
    // Caches 60 before the first render, so the silence there comes from audioEngineOnly and not
    // from a missing clip.
    bank->GetSamples(60);
    Render(8);
    EXPECT_EQ(player->v2c.load(), 0);
    MIDIPlayer::audioEngineOnly.store(false);
    // After the reset, the notes at time 0 are due again for the second render. The clip's 100
    // frames outlast the 8 rendered, so its voice still counts.
    player->Reset();
    Render(8);
    // 60 is cached and plays; 62 could not be decoded and is skipped.
    EXPECT_EQ(player->v2c.load(), 1);
    EXPECT_EQ(player->MissedNoteCount(), 1u);
    EXPECT_FALSE(bank->IsCached(62));
}

}  // namespace

// The track catalog: the game's own catalog and songs as shipped, and the
// reader's handling of bad entries over a folder of test assets.
#include "catalog/Tracks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/GStringsExtensions.h"
#include "audio/MIDIPlayer.h"
#include "audio/MidiExtensions.h"
#include "audio/SongBytes.h"
#include "catalog/XPrefs.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"
#include "platform/app/TempDir.h"
#include "platform/audio/AudioClip.h"
#include "platform/media/SmfReader.h"

namespace {

using catalog::Tracks;
using Guitar::Track;
using TrackList = std::vector<std::shared_ptr<Track>>;

// ---- the shipped catalog ----

class ShippedCatalog : public ::testing::Test {
  protected:
    // Loads the catalog afresh for each test and fails if the reader logged anything. As
    // SkipsABadEntryNamingFileAndLine shows, a skipped entry leaves a log line, so an empty log
    // means that no shipped entry was dropped.
    void SetUp() override {
        // The root is shared by all tests of the process, and TracksReader points it at its own
        // folder, so it is set here before Load reads through it.
        platform::Resources::SetRoot({});
        // The capture has to exist before Load, or the lines logged while loading would be missed.
        platform::Log::Capture log;
        tracks = Tracks::Load();
        // The message is evaluated only when the check fails, that is, when there is a first line
        // to show.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    }
    // The instrument is global, and EverySongFitsItsInstrument leaves it on the bass. Setting it
    // back keeps the tests that follow from running with the bass's ranges.
    void TearDown() override { GStrings::Extensions::SetInstrument(Midi::Instrument::Acoustic); }

    Tracks tracks;
};

// Counts what each list holds and checks that every locked track can be unlocked through a key
// known to XPrefs. The numbers are exact, so adding, freeing or backing a track means changing the
// table below.
TEST_F(ShippedCatalog, HasTheListsOfTheMelodyMode) {
    const std::vector<std::string> keys = catalog::XPrefs::trackKeys();
    const std::set<std::string> trackKeys(keys.begin(), keys.end());
    struct Expected {
        const char* list;
        // A reference into the fixture's catalog, not a copy; the fixture outlives the loop that
        // uses it.
        const TrackList& tracks;
        std::size_t size;
        std::size_t free;
        std::size_t backed;  // the Song mode's, with a backing clip
    };
    // Of the 24 guitar tracks 6 are free, which leaves 18 locked; of the 7 bass tracks 1 is free,
    // which leaves the six keys compared at the end of the test.
    for (const Expected& expected : {Expected{"guitar", tracks.guitarTracks, 24, 6, 8},
                                     Expected{"bass", tracks.bassTracks, 7, 1, 0}}) {
        SCOPED_TRACE(expected.list);
        EXPECT_EQ(expected.tracks.size(), expected.size);
        std::size_t free = 0;
        std::size_t backed = 0;
        std::set<int> indexes;
        for (const std::shared_ptr<Track>& track : expected.tracks) {
            SCOPED_TRACE(track->name);
            free += track->unlocked ? 1 : 0;
            // insert reports false for a value already in the set, so a repeated index fails. The
            // set is new for each list: a guitar and a bass track may share an index.
            EXPECT_TRUE(indexes.insert(track->index).second) << "index " << track->index;
            if (track->clip) {
                ++backed;
                // Reading the catalog only refers to a clip; its audio must not be loaded for a
                // track that nobody has chosen yet.
                EXPECT_EQ(track->clip->loadState(), platform::AudioClip::LoadState::Unloaded);
            }
            // A locked track whose prefixed key is not among trackKeys would have no entry there
            // to unlock it by. Free tracks are not held to this.
            if (!track->unlocked) {
                EXPECT_EQ(trackKeys.count(catalog::XPrefs::TRACK_PREFIX + track->lockKey), 1u);
            }
        }
        EXPECT_EQ(free, expected.free);
        EXPECT_EQ(backed, expected.backed);
    }
    std::set<std::string> bassLocked;
    for (const std::shared_ptr<Track>& track : tracks.bassTracks)
        if (!track->unlocked) bassLocked.insert(track->lockKey);
    EXPECT_EQ(bassLocked,
              (std::set<std::string>{"Bass Lesson 1", "Bass Lesson 2", "Bass Lesson 3",
                                     "Bass Lesson 4", "Bass Lesson 5", "Bass Lesson 6"}));
}

// Every song loads as the game loads it (parsed, merged and folded into the
// instrument's range) and plays as a melody track should: notes that need
// no folding, each on a string of the instrument, notes struck together on
// different strings, within the dot pool, at a beginner's tempo and length.
TEST_F(ShippedCatalog, EverySongFitsItsInstrument) {
    for (const auto& [instrument, list] :
         {std::pair{Midi::Instrument::Acoustic, &tracks.guitarTracks},
          std::pair{Midi::Instrument::Bass, &tracks.bassTracks}}) {
        // The instrument is switched before the ranges are read and before GetStringIdx is called,
        // so that both answer for the list being checked.
        GStrings::Extensions::SetInstrument(instrument);
        const auto ranges = GStrings::Extensions::ranges();
        // The rows run from the lowest string to the highest, each as lowest and highest note, so
        // the first row's start and the last row's end bound the whole instrument.
        const std::uint8_t lower = ranges.front()[0];
        const std::uint8_t upper = ranges.back()[1];
        for (const std::shared_ptr<Track>& track : *list) {
            SCOPED_TRACE(track->name);
            std::string error;
            std::optional<platform::SongFile> song = Midi::MIDIPlayer::GetMidi(track->ta, &error);
            // A song that does not parse ends the test here, with the reader's reason; the songs
            // after it are not checked in that run.
            ASSERT_TRUE(song) << error;
            // Changes the song in place, leaving the merged events in its first track. The
            // unfolded notes are therefore taken from a second parse of the same bytes further
            // down.
            Midi::Extensions::ProcessMidi(*song, lower, upper);
            const std::vector<platform::SongEventPtr> notes = platform::SmfReader::NoteOns(*song);
            ASSERT_FALSE(notes.empty());
            EXPECT_LE(notes.size(), Tracks::MAX_SONG_NOTES);

            const std::optional<platform::SongFile> raw = Midi::MIDIPlayer::GetMidi(track->ta);
            ASSERT_TRUE(raw);
            // Multisets compare how often each pitch occurs, whatever the order: 60, 60, 67
            // differs from 60, 67, where plain sets would call them equal.
            std::multiset<int> rawNotes, foldedNotes;
            for (const platform::SongEventPtr& e : platform::SmfReader::NoteOns(*raw))
                rawNotes.insert(e->note);
            std::uint64_t tick = 0;
            std::optional<std::uint64_t> firstNote;
            std::map<std::uint64_t, std::set<int>> stringsAt;
            for (const platform::SongEventPtr& e : song->tracks.front().events) {
                // Event times are distances from the event before, so every event's time is added,
                // also those of events skipped on the next line. A note-off after 240 ticks and a
                // note-on 240 later put that note at tick 480.
                tick += e->time;
                if (e->kind != platform::SongEvent::Kind::NoteOn) continue;
                if (!firstNote) firstNote = tick;
                foldedNotes.insert(e->note);
                const int string = GStrings::Extensions::GetStringIdx(e->note);
                const auto& row = ranges[static_cast<std::size_t>(string)];
                // String 0 is let off the lower bound because no lower string could take the note.
                // The check of the smallest raw note after the loop covers that case.
                EXPECT_TRUE(e->note >= row[0] || string == 0) << int{e->note};
                EXPECT_LE(e->note, row[1]);
                // A string can sound one note at a time, so a second note on the same string at
                // the same tick fails.
                EXPECT_TRUE(stringsAt[tick].insert(string).second)
                    << "two notes on string " << string << " at tick " << tick;
            }
            // The Melody mode waits on the first note from position 0.
            EXPECT_EQ(firstNote, std::uint64_t{0});
            // Folding moves a note that is out of range to another pitch, which makes the two
            // multisets differ. The braces around the bounds print them as numbers, not as
            // characters.
            EXPECT_EQ(rawNotes, foldedNotes)
                << "a note lies outside " << int{lower} << "-" << int{upper};
            // The multiset is sorted, so its first element is the song's lowest note.
            EXPECT_GE(*rawNotes.begin(), lower);

            // A song without a tempo of its own fails here and does not pass on some default.
            const std::optional<int> bpm = platform::SmfReader::FirstTempo(*song);
            ASSERT_TRUE(bpm);
            EXPECT_GE(*bpm, 60);
            EXPECT_LE(*bpm, 120);
            // Ticks divided by ticks per quarter give quarters, and 60 / bpm is the length of one
            // in seconds: 38400 ticks at 480 per quarter are 80 quarters, which last 60 s at 80
            // bpm. The cast keeps the division from dropping fractions.
            const double seconds = static_cast<double>(song->tracks.front().totalTime) * 60.0 /
                                   (*bpm * song->ticksPerQuarter);
            EXPECT_GE(seconds, 20.0);
            EXPECT_LE(seconds, 90.0);
        }
    }
}

// ---- the reader, over test assets ----

class TracksReader : public ::testing::Test {
  protected:
    // Writes one sound song and one file for each way a song can be refused, then makes the folder
    // the resource root, so that the paths in the tests' catalogs resolve inside it.
    void SetUp() override {
        using songtest::NoteOff;
        using songtest::NoteOn;
        std::filesystem::create_directories(dir / "songs");
        good = songtest::Song(480, {songtest::Track({NoteOn(0, 60), NoteOff(480, 60)})});
        std::vector<songtest::Event> crowd;
        // The bound is inclusive, so the song has one note more than allowed: 513, the count the
        // Crowded case expects to be logged. A change of the limit changes that text too.
        for (std::size_t i = 0; i <= Tracks::MAX_SONG_NOTES; ++i) {
            crowd.push_back(NoteOn(10, 60));
            crowd.push_back(NoteOff(10, 60));
        }
        Write("songs/good.mid", good);
        Write("songs/crowded.mid", songtest::Song(480, {songtest::Track(crowd)}));
        // A well-formed file without notes, to be told apart from text.mid, which is no MIDI file
        // at all.
        Write("songs/silent.mid", songtest::Song(480, {songtest::Track({})}));
        Write("songs/text.mid", {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
        // Four bytes are no playable clip, but they are enough for an entry to refer to, since the
        // reader leaves clips unloaded.
        Write("backing/pad.ogg", {'O', 'g', 'g', 'S'});
        platform::Resources::SetRoot(dir.Path());
    }
    // The root is static and the folder belongs to this test, so the root must not go on pointing
    // there once the test is over.
    void TearDown() override { platform::Resources::SetRoot({}); }

    // Binary mode keeps the song's bytes unchanged on every platform. The stream is a temporary
    // that closes at the end of the statement, so the file is complete when Write returns.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    testutil::TempDir dir;
    // The bytes of songs/good.mid, kept to compare with what the reader puts into a track.
    std::vector<std::uint8_t> good;
};

// One text covers what the reader accepts without complaint: comments, blank lines, both line
// endings, spaces and tabs around fields, an empty last field, a repeated index, a song path
// without extension, and a name used again in the other list.
TEST_F(TracksReader, ReadsEveryField) {
    const std::string text =
        "# comment\r\n"
        "Early | 0 | free | Early | songs/good.mid\n"
        "[guitar]\n"
        "\n"
        "  Rock 70's Riff\t|\t10 | locked | Rock 70's Riff | songs/good.mid |\n"
        "Pad | 2 | free | Pad Key | songs/good.mid | backing/pad.ogg\r\n"
        "Two | 2 | free | Two | songs/good\n"
        "[bass]\n"
        "Rock 70's Riff | 0 | free | Bass Riff | songs/good.mid\n";
    platform::Log::Capture log;
    const Tracks tracks = Tracks::Parse(text, "cat.txt");

    EXPECT_TRUE(log.Contains({"cat.txt line 2", "before the first section"}));
    // The entry before the first section is the only one logged about, so everything else unusual
    // in the text was taken quietly, including index 2 given twice.
    EXPECT_EQ(log.Lines().size(), 1u);
    ASSERT_EQ(tracks.guitarTracks.size(), 3u);
    // The tracks keep the order of the file and are not sorted by index: the one with index 10
    // comes before the two with index 2.
    const Track& riff = *tracks.guitarTracks[0];
    EXPECT_EQ(riff.name, "Rock 70's Riff");
    EXPECT_EQ(riff.index, 10);
    EXPECT_FALSE(riff.unlocked);
    EXPECT_EQ(riff.lockKey, "Rock 70's Riff");
    EXPECT_EQ(riff.ta, good);
    // The bar at the end of the line opens a sixth field that is empty, which means no backing
    // clip, not a missing file.
    EXPECT_EQ(riff.clip, nullptr);
    const Track& pad = *tracks.guitarTracks[1];
    EXPECT_TRUE(pad.unlocked);
    EXPECT_EQ(pad.lockKey, "Pad Key");
    ASSERT_NE(pad.clip, nullptr);
    EXPECT_EQ(pad.clip->loadState(), platform::AudioClip::LoadState::Unloaded);
    EXPECT_EQ(tracks.guitarTracks[2]->ta, good);  // found without its extension
    ASSERT_EQ(tracks.bassTracks.size(), 1u);
    EXPECT_EQ(tracks.bassTracks[0]->lockKey, "Bass Riff");
}

TEST_F(TracksReader, SkipsABadEntryNamingFileAndLine) {
    struct Case {
        const char* line;
        const char* fault;
    };
    // The rows change one thing each. Three bars make 4 fields and six make 7, while 5 and 6 are
    // accepted. A locked track needs a key that is known, spelled in the same case, and a free
    // track may not carry the key of a locked one. Names and keys must both be unused within the
    // section.
    const Case cases[] = {
        {"Short | 1 | free | Short", "4 fields"},
        {"Long | 1 | free | Long | songs/good.mid | | x", "7 fields"},
        {" | 1 | free | Nameless | songs/good.mid", "name is empty"},
        {"Word | one | free | Word | songs/good.mid", "index \"one\""},
        {"Minus | -1 | free | Minus | songs/good.mid", "index \"-1\""},
        {"Half | 1.5 | free | Half | songs/good.mid", "index \"1.5\""},
        {"Flag | 1 | yes | Flag | songs/good.mid", "free flag \"yes\""},
        {"Keyless | 1 | free |  | songs/good.mid", "lockKey is empty"},
        {"Stranger | 1 | locked | Stranger | songs/good.mid", "\"Stranger\" of a locked track"},
        {"Casual | 1 | locked | elize | songs/good.mid", "\"elize\" of a locked track"},
        {"Gift | 1 | free | Elize | songs/good.mid", "would unlock that track"},
        {"Good | 1 | free | Other | songs/good.mid", "on line 2"},
        {"Other | 1 | free | Good | songs/good.mid", "taken by line 2"},
        {"Songless | 1 | free | Songless |  ", "song is empty"},
        {"Lost | 1 | free | Lost | songs/lost.mid", "\"songs/lost.mid\" is not under"},
        {"Escape | 1 | free | Escape | ../good.mid", "\"../good.mid\" is not under"},
        {"Prose | 1 | free | Prose | songs/text.mid", "\"songs/text.mid\" is not a MIDI file"},
        {"Silent | 1 | free | Silent | songs/silent.mid", "holds 0 notes"},
        {"Crowded | 1 | free | Crowded | songs/crowded.mid", "holds 513 notes"},
        {"Mute | 1 | free | Mute | songs/good.mid | backing/none.ogg", "\"backing/none.ogg\""},
        {"[drums]\nDrums | 1 | free | Drums | songs/good.mid", "unknown section \"[drums]\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case, so that a line logged for an earlier case cannot satisfy
        // this one.
        platform::Log::Capture log;
        // The bad line always comes third, between a good guitar entry and a good bass section:
        // Good shows that what came before is kept, and Low that reading goes on after it. The
        // drums case spans two lines, and its entry must not land in the guitar list either.
        const Tracks tracks =
            Tracks::Parse(std::string("[guitar]\nGood | 0 | free | Good | songs/good.mid\n") +
                              c.line + "\n[bass]\nLow | 0 | free | Low | songs/good.mid",
                          "assets/cat.txt");
        EXPECT_TRUE(log.Contains({"assets/cat.txt line 3: ", c.fault}))
            << (log.Lines().empty() ? "nothing logged" : log.Lines().front().text);
        // Stops the test when the size is wrong, because the next line indexes the list.
        ASSERT_EQ(tracks.guitarTracks.size(), 1u);
        EXPECT_EQ(tracks.guitarTracks[0]->name, "Good");
        ASSERT_EQ(tracks.bassTracks.size(), 1u);
    }
}

// Without the file, Load returns two empty lists and logs the path; it neither throws nor ends the
// program.
TEST_F(TracksReader, AMissingCatalogIsEmpty) {
    platform::Log::Capture log;
    const Tracks tracks = Tracks::Load("songs/none.txt");
    EXPECT_TRUE(tracks.guitarTracks.empty());
    EXPECT_TRUE(tracks.bassTracks.empty());
    EXPECT_TRUE(log.Contains({"\"songs/none.txt\"", "no tracks"}));
}

}  // namespace

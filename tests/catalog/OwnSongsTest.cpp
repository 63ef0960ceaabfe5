/*
 * Makes small MIDI files out of hand-written events and checks what the song reader turns them
 * into: rows, shown names, note counts and the lines it logs. Most tests hand the bytes to Read in
 * memory, while the folder test writes real files and goes through List. The bytes a row would
 * play are parsed again with SmfReader, so the checks are on the notes themselves and not only on
 * the row's own figures. The texts that Tracklist shows for cut songs and for files left out are
 * checked here too, in English and in Russian.
 */
#include "catalog/OwnSongs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SongBytes.h"
#include "catalog/Tracklist.h"
#include "catalog/Tracks.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/TempDir.h"
#include "platform/media/SmfReader.h"

namespace {

namespace fs = std::filesystem;
using catalog::OwnSongs;
using songtest::Bytes;
using songtest::Event;

// A track name meta event: FF 03, the length, then the text. The length is written as one byte,
// and MIDI lengths carry seven bits a byte, so the text must stay under 128 bytes.
Event Name(const std::string& text) {
    Bytes bytes{0xFF, 0x03, static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return {0, bytes};
}

// `count` quarter notes from `first` up, on `channel`.
std::vector<Event> Notes(std::uint8_t first, int count, std::uint8_t channel,
                         std::vector<Event> before = {}) {
    // Events passed in `before` stay in front, so a track name comes ahead of the notes, and
    // nesting two calls puts two channels in one track.
    std::vector<Event> events = std::move(before);
    for (int i = 0; i < count; ++i) {
        // The pitch starts over every 24 notes, so a long run stays in the MIDI range: 600 notes
        // from 40 use only 40 to 63.
        const auto note = static_cast<std::uint8_t>(first + i % 24);
        events.push_back(songtest::NoteOn(0, note, channel));
        events.push_back(songtest::NoteOff(96, note, channel));
    }
    return events;
}

// The note numbers and channels of a row's song, and its tempo.
struct Heard {
    std::vector<int> notes;
    std::vector<int> channels;
    std::optional<int> bpm;
};

// Parses the row's own bytes afresh. The check on the parse doesn't stop the test, so a song that
// fails to parse comes back as an empty Heard.
Heard Hear(const OwnSongs::Song& song) {
    platform::SmfReader::Result parsed = platform::SmfReader::Parse(song.track->ta);
    EXPECT_TRUE(parsed.file) << parsed.error;
    Heard heard;
    if (!parsed.file) return heard;
    for (const auto& e : platform::SmfReader::NoteOns(*parsed.file)) {
        // In MIDI a note-on with velocity 0 ends a note, so it is not counted as one heard.
        if (e->velocity == 0) continue;
        heard.notes.push_back(e->note);
        if (std::find(heard.channels.begin(), heard.channels.end(), e->channel) ==
            heard.channels.end())
            heard.channels.push_back(e->channel);
    }
    heard.bpm = platform::SmfReader::FirstTempo(*parsed.file);
    return heard;
}

std::vector<std::string> Names(const std::vector<OwnSongs::Song>& songs) {
    std::vector<std::string> names;
    for (const auto& song : songs) names.push_back(song.track->name);
    return names;
}

// A tempo track named "My Song" at 100 bpm, then guitar, piano and drums.
Bytes Band() {
    // The tempo is in microseconds per quarter note: 60,000,000 / 600,000 = 100 bpm. Channels
    // count from 0, so the drums' 9 is the channel MIDI users call 10.
    return songtest::Song(96, {songtest::Track({Name("My Song"), songtest::Tempo(0, 600000)}),
                               songtest::Track(Notes(40, 3, 0, {Name("Guitar")})),
                               songtest::Track(Notes(60, 4, 1, {Name("Piano")})),
                               songtest::Track(Notes(36, 8, 9, {Name("Drums")}))});
}

TEST(OwnSongsTest, AFileGivesOneRowPerPartWithNotesAndDrumsAreLeftOut) {
    std::string error;
    const auto songs = OwnSongs::Read(Band(), "band.mid", &error);
    // Stops the test on a mismatch, since the lines below index both rows.
    ASSERT_EQ(Names(songs),
              (std::vector<std::string>{"My Song \u2014 Guitar", "My Song \u2014 Piano"}))
        << error;
    // Each row's song is its part alone, at the file's tempo.
    const Heard guitar = Hear(songs[0]);
    EXPECT_EQ(guitar.notes, (std::vector<int>{40, 41, 42}));
    EXPECT_EQ(guitar.channels, (std::vector<int>{0}));
    EXPECT_EQ(guitar.bpm, 100);
    const Heard piano = Hear(songs[1]);
    EXPECT_EQ(piano.notes, (std::vector<int>{60, 61, 62, 63}));
    EXPECT_EQ(piano.channels, (std::vector<int>{1}));
    EXPECT_EQ(piano.bpm, 100);
    for (const auto& song : songs) {
        // An own song is free, has no key to store a lock under and brings no recorded backing.
        EXPECT_TRUE(song.track->unlocked);
        EXPECT_TRUE(song.track->lockKey.empty());
        EXPECT_EQ(song.track->clip, nullptr);
    }
    EXPECT_EQ(songs[1].notes, 4u);
}

TEST(OwnSongsTest, RowsAreNamedByTheTitleElseTheFileName) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> names;
    };
    // A file with one part gets the title alone, one with more gets title, dash and part. A part
    // without a name is numbered by its place, and parts that share a track are told apart by
    // channel, shown from 1: channel 0 reads "channel 1".
    const Case cases[] = {
        {"one named track",
         songtest::Song(96, {songtest::Track(Notes(50, 2, 0, {Name("Tune")}))}),
         {"Tune"}},
        {"one track, no name", songtest::Song(96, {songtest::Track(Notes(50, 2, 0))}), {"my tune"}},
        {"one part under a named tempo track",
         songtest::Song(96, {songtest::Track({Name("Waltz")}),
                             songtest::Track(Notes(50, 2, 0, {Name("Lead")}))}),
         {"Waltz"}},
        {"the first track holds a part: its name is the part's",
         songtest::Song(96, {songtest::Track(Notes(50, 2, 0, {Name("Lead")})),
                             songtest::Track(Notes(60, 2, 1))}),
         {"my tune \u2014 Lead", "my tune \u2014 part 2"}},
        {"one track, two channels",
         songtest::Song(96, {songtest::Track(Notes(60, 2, 1, Notes(50, 2, 0, {Name("Duo")})))}),
         {"Duo \u2014 Duo (channel 1)", "Duo \u2014 Duo (channel 2)"}},
        {"a name of control bytes only",
         songtest::Song(96, {songtest::Track(Notes(50, 2, 0, {Name("\x1b\x07")}))}),
         {"my tune"}},
    };
    for (const Case& c : cases) {
        std::string error;
        // The capital extension is dropped like a small one, leaving "my tune" wherever the file
        // gives no usable title.
        EXPECT_EQ(Names(OwnSongs::Read(c.bytes, "my tune.MID", &error)), c.names)
            << c.what << ": " << error;
    }
}

TEST(OwnSongsTest, ShownTextHasNoControlsNorBrokenUtf8AndIsCutShort) {
    // The escape byte goes but the printable "[2J" after it stays as plain text; the tab turns
    // into a space and the outer spaces are trimmed.
    EXPECT_EQ(OwnSongs::Shown("  Blues\x1b[2J in\tA\x7f  "), "Blues[2J in A");
    EXPECT_EQ(OwnSongs::Shown("Caf\xe9 \xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f"),
              "Caf? \xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f");
    // A C1 control in UTF-8, an overlong slash and a lone continuation byte:
    // one mark for each broken sequence.
    EXPECT_EQ(OwnSongs::Shown("a\xc2\x85"
                              "b\xc0\xaf"
                              "c\x80"),
              "a?b?c?");
    const std::string cut = OwnSongs::Shown(std::string(500, 'x'));
    // The ellipsis comes on top of the limit, so a cut name is one character longer than
    // MAX_NAME_CHARS.
    EXPECT_EQ(cut, std::string(OwnSongs::MAX_NAME_CHARS, 'x') + "\u2026");
}

TEST(OwnSongsTest, APartOverThePoolKeepsItsFirstNotesAndTheRowSaysSo) {
    const int many = static_cast<int>(catalog::Tracks::MAX_SONG_NOTES) + 88;
    const auto songs = OwnSongs::Read(
        songtest::Song(96, {songtest::Track(Notes(40, many, 0, {Name("Long")}))}), "long.mid");
    ASSERT_EQ(songs.size(), 1u);
    // The row counts the whole part, 600 notes, though its song holds only the first 512; the text
    // below needs both numbers.
    EXPECT_EQ(songs[0].notes, static_cast<std::size_t>(many));
    const Heard heard = Hear(songs[0]);
    ASSERT_EQ(heard.notes.size(), catalog::Tracks::MAX_SONG_NOTES);
    // The last note kept has index 511, and 511 % 24 = 7, so it is 47. Had the end of the part
    // been kept instead, it would be 63.
    EXPECT_EQ(heard.notes.back(), 40 + (catalog::Tracks::MAX_SONG_NOTES - 1) % 24);
    EXPECT_EQ(catalog::Tracklist::OwnSongText(songs[0]), "Long (512 of 600 notes)");

    // At the pool's size exactly, nothing is cut and nothing said.
    const auto full = OwnSongs::Read(
        songtest::Song(96, {songtest::Track(Notes(40, 512, 0, {Name("Full")}))}), "full.mid");
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(Hear(full[0]).notes.size(), 512u);
    EXPECT_EQ(catalog::Tracklist::OwnSongText(full[0]), "Full");
}

TEST(OwnSongsTest, FilesThatAreNotSongsAreLeftOutCountedAndLoggedByName) {
    testutil::TempDir dir;
    const fs::path songs = dir / "songs";
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        fs::create_directories(songs);
        std::ofstream(songs / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    write("a band.mid", Band());
    write("b solo.midi", songtest::Song(96, {songtest::Track(Notes(50, 2, 0))}));
    // The header promises six bytes and only one follows.
    write("broken.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0});
    write("drums.mid", songtest::Song(96, {songtest::Track(Notes(36, 4, 9))}));
    write("notes.txt", Bytes{'h', 'i'});  // not a MIDI name: not looked at
    {
        std::ofstream huge(songs / "huge.mid", std::ios::binary);
        const Bytes band = Band();
        huge.write(reinterpret_cast<const char*>(band.data()),
                   static_cast<std::streamsize>(band.size()));
        // Seeking to the limit and writing one byte makes the file one byte too long. It starts
        // with a good song, so its size is the only reason to leave it out.
        huge.seekp(static_cast<std::streamoff>(OwnSongs::MAX_FILE_BYTES));
        huge.put('\0');
    }
    fs::create_directories(songs / "folder.mid");
    // The target is a good song, so following the link would list the band twice.
    fs::create_symlink(songs / "a band.mid", songs / "link.mid");
    // A pipe: read as a file it would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((songs / "pipe.mid").c_str(), 0600), 0);

    // A second folder, as --songs gives, and one that is not there.
    const fs::path extra = dir / "extra";
    fs::create_directories(extra);
    std::ofstream(extra / "x.mid", std::ios::binary).flush();  // empty

    platform::Log::Capture log;
    const OwnSongs::Listing listing = OwnSongs::List({songs, extra, dir / "missing"});
    EXPECT_EQ(Names(listing.songs), (std::vector<std::string>{"My Song \u2014 Guitar",
                                                              "My Song \u2014 Piano", "b solo"}));
    // Seven entries with a MIDI name give no row. The text file and the missing folder are not
    // among them.
    EXPECT_EQ(listing.leftOut, 7);
    for (const char* name :
         {"broken.mid", "drums.mid", "huge.mid", "folder.mid", "link.mid", "pipe.mid", "x.mid"}) {
        EXPECT_TRUE(log.Contains({name, "left out"})) << name;
    }
    EXPECT_TRUE(log.Contains({"broken.mid", "not a MIDI file"}));
    EXPECT_TRUE(log.Contains({"drums.mid", "only drums"}));
    EXPECT_TRUE(log.Contains({"x.mid", "not a MIDI file"}));
    EXPECT_TRUE(log.Contains({"huge.mid", "more than the 4194304"}));
    EXPECT_TRUE(log.Contains({"link.mid", "not a regular file"}));
    EXPECT_TRUE(log.Contains({"pipe.mid", "not a regular file"}));
    EXPECT_FALSE(log.Contains({"notes.txt"}));
    // One line for each entry left out, so the missing folder logs nothing.
    EXPECT_EQ(log.Lines().size(), 7u);

    EXPECT_EQ(catalog::Tracklist::LeftOutText(6), "6 files left out");
    EXPECT_EQ(catalog::Tracklist::LeftOutText(1), "1 file left out");
    EXPECT_EQ(catalog::Tracklist::LeftOutText(0), "");
}

TEST(OwnSongsTest, TheListSaysWhatWasLeftOutAndCutInRussianOnARussianSystem) {
    ASSERT_TRUE(platform::Application::SetLanguageOverride("ru_RU.UTF-8"));
    EXPECT_EQ(catalog::Tracklist::LeftOutText(3), "Пропущено файлов: 3");
    EXPECT_EQ(catalog::Tracklist::LeftOutText(0), "");
    auto track = std::make_shared<Guitar::Track>();
    track->name = "Long";
    // The track has no song bytes here: the text is made from the name, the count given and the
    // pool's limit.
    EXPECT_EQ(catalog::Tracklist::OwnSongText({track, 600}), "Long (512 нот из 600)");
    ASSERT_TRUE(platform::Application::SetLanguageOverride("en"));
    EXPECT_EQ(catalog::Tracklist::LeftOutText(3), "3 files left out");
    platform::Application::SetLanguageOverride("");
}

}  // namespace

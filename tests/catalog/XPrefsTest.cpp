// The unlock keys and the first-run setup, on a real store file.
#include "catalog/XPrefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"

namespace {

using catalog::XPrefs;
using platform::PlayerPrefs;
using prefstest::ExpectStored;
using prefstest::QueryOne;
using prefstest::Stored;

// Rows() and WalFrames() look at the files on disk, while the other helpers ask the running store.
// A test can thus tell what was really written from what is merely held in memory.
class XPrefsTest : public prefstest::PlayerPrefsTest {
  protected:
    // The count comes back as text, which is why the tests compare it with strings such as "80".
    std::string Rows() const { return prefstest::RowsOnDisk(StoreFile()); }

    // The pages written to the store's write-ahead log so far: a 32-byte
    // header, then a 24-byte header and a page a frame.
    std::uintmax_t WalFrames() const {
        // SQLite names the log after the database file with "-wal" added. The suffix is joined to
        // the string because the path operator / would make it a file inside a folder.
        const std::filesystem::path wal = StoreFile().string() + "-wal";
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(wal, error);
        // No log yet, or one too short for its header, counts as no pages instead of throwing.
        if (error || size < 32) return 0;
        std::ifstream in(wal, std::ios::binary);
        unsigned char header[12] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        // The page size is the big-endian number in bytes 8 to 11 of the header: 00 00 10 00 is
        // 4096. A log of 12392 bytes then holds (12392 - 32) / 4120 = 3 frames.
        const std::uintmax_t page =
            (std::uintmax_t{header[8]} << 24) | (header[9] << 16) | (header[10] << 8) | header[11];
        return page ? (size - 32) / (24 + page) : 0;
    }

    // How many of the 76 chord keys the store holds.
    static int ChordKeysHeld() {
        int held = 0;
        for (const std::string& key : XPrefs::chordsKeys()) held += PlayerPrefs::HasKey(key);
        return held;
    }

    // The lockKeys of the track list: trackKeys() without the prefix.
    static std::vector<std::string> TrackNames() {
        std::vector<std::string> names;
        // Cuts by the prefix's length, so "melody_Minuet" becomes "Minuet", the form IsTrackLocked
        // and OpenTrack take.
        for (const std::string& key : XPrefs::trackKeys())
            names.push_back(key.substr(std::string(XPrefs::TRACK_PREFIX).size()));
        return names;
    }

    // These items are stored as the strings "lock" and "unlock", unlike the chords and tracks,
    // which are stored as ints.
    static constexpr const char* ITEMS[] = {"Bass", "Electric", "Rock"};
};

TEST_F(XPrefsTest, KeyListsHaveTheirSizesOrderAndExactSpelling) {
    const std::vector<std::string> tracks = XPrefs::trackKeys();
    ASSERT_EQ(tracks.size(), 36u);
    EXPECT_EQ(tracks[0], "melody_Lessons Blues");
    EXPECT_EQ(tracks[10], "melody_Minuet");
    EXPECT_EQ(tracks[17], "melody_Rock 70's Riff");
    EXPECT_EQ(tracks[18], "melody_Rock-n-roll");
    EXPECT_EQ(tracks[30], "melody_Bass Lesson 1");
    EXPECT_EQ(tracks[35], "melody_Bass Lesson 6");
    // A set drops repeats, so an equal size proves that the keys are all different.
    EXPECT_EQ(std::set<std::string>(tracks.begin(), tracks.end()).size(), 36u);

    const std::vector<std::string> chords = XPrefs::chordsKeys();
    ASSERT_EQ(chords.size(), 76u);
    // Each chord has four keys in a row, numbered 0 to 3, before the next chord starts. The 76
    // keys are thus 19 chords; index 56 begins the fifteenth and index 72 the last.
    const std::vector<std::string> head(chords.begin(), chords.begin() + 9);
    EXPECT_EQ(head,
              (std::vector<std::string>{"unlock0c", "unlock1c", "unlock2c", "unlock3c", "unlock0cm",
                                        "unlock1cm", "unlock2cm", "unlock3cm", "unlock0c7"}));
    EXPECT_EQ(chords[56], "unlock0gm7");
    EXPECT_EQ(chords[72], "unlock0gm");
    EXPECT_EQ(chords[75], "unlock3gm");
    EXPECT_EQ(std::set<std::string>(chords.begin(), chords.end()).size(), 76u);

    std::vector<std::string> both = tracks;
    both.insert(both.end(), chords.begin(), chords.end());
    // Order matters here: all the track keys, then all the chord keys.
    EXPECT_EQ(XPrefs::prefsKeys(), both);
    EXPECT_EQ(XPrefs::ChordKey(2, "am"), "unlock2am");
    EXPECT_EQ(XPrefs::ChordKey(0, "gm7"), "unlock0gm7");
}

// The eighty are 76 chord keys, the three items and the "inited" marker. Track keys are not among
// them.
TEST_F(XPrefsTest, FirstRunOnAnEmptyStoreSeedsEightyKeysInOneGo) {
    // Any access opens the store. Doing it before the first count keeps whatever opening writes
    // out of the difference measured below.
    PlayerPrefs::HasKey("the store opens");
    const std::uintmax_t before = WalFrames();
    XPrefs::Init();
    // On the disk as soon as Init returns, in one transaction: its pages go
    // to the log once (a commit a key would log at least 80 pages).
    EXPECT_EQ(Rows(), "80");
    EXPECT_LT(WalFrames() - before, 20u);
    // Upper-case letters sort before lower-case ones in SQLite's default order, so "inited" comes
    // last.
    EXPECT_EQ(QueryOne(StoreFile(),
                       "SELECT group_concat(key) FROM (SELECT key FROM prefs WHERE key NOT LIKE "
                       "'unlock%' ORDER BY key)"),
              "Bass,Electric,Rock,inited");
    EXPECT_EQ(
        QueryOne(StoreFile(), "SELECT count(*) FROM prefs WHERE key LIKE 'unlock%' AND value = 1"),
        "76");

    ExpectStored("inited", std::string("True"));
    for (const std::string& key : XPrefs::chordsKeys()) {
        SCOPED_TRACE(key);
        ExpectStored(key, 1);
    }
    for (const char* key : ITEMS) {
        SCOPED_TRACE(key);
        ExpectStored(key, std::string("lock"));
    }
    // A track is locked by having no key at all, so seeding leaves the track keys out.
    for (const std::string& name : TrackNames()) {
        EXPECT_TRUE(XPrefs::IsTrackLocked(name)) << name;
        EXPECT_FALSE(PlayerPrefs::HasKey(XPrefs::TRACK_PREFIX + name)) << name;
    }

    // A restart reads the same back from the file.
    PlayerPrefs::ResetRunState();
    EXPECT_EQ(PlayerPrefs::GetString("inited"), "True");
    EXPECT_EQ(PlayerPrefs::GetInt("unlock3gm"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("Rock"), "lock");
}

// A single known track or chord key is enough to show that the store was in use. Init then adds
// the marker and leaves chords and items unseeded, so nothing the player had is overwritten.
TEST_F(XPrefsTest, AStoreWithAnEarlierUnlockStateGetsOnlyTheMarker) {
    struct Case {
        const char* key;
        int value;
    };
    // The zeros matter: it is the key's presence that counts, not its value.
    const Case cases[] = {
        {"melody_Minuet", 1},
        {"melody_Lessons Blues", 0},
        {"melody_Rock 70's Riff", 1},
        {"melody_Bass Lesson 6", 1},
        {"unlock0c", 1},
        {"unlock2e7", 0},
        {"unlock3gm", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Also removes the marker of the previous case, with which Init would write nothing.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt(c.key, c.value);
        XPrefs::Init();
        // The case's own key and the marker.
        EXPECT_EQ(Rows(), "2");
        ExpectStored("inited", std::string("True"));
        ExpectStored(c.key, c.value);
        const bool chord = std::string(c.key).starts_with(XPrefs::CHORD_PREFIX);
        EXPECT_EQ(ChordKeysHeld(), chord ? 1 : 0);
        for (const char* item : ITEMS) EXPECT_FALSE(PlayerPrefs::HasKey(item)) << item;
    }
}

// Each case stores one key that is not in the unlock lists, and Init must seed as on an empty
// store while keeping that key. The near misses differ in case, have nothing after the prefix,
// lack the prefix, or use a chord number above 3.
TEST_F(XPrefsTest, KeysOutsideTheUnlockStateDoNotStopTheSeeding) {
    // Other settings, and names that only resemble an unlock key.
    const std::vector<std::pair<std::string, Stored>> cases = {
        {"PrivacyPolicyAccepted", 1},
        {"melody_minuet", 1},
        {"melody_", 1},
        {"unlock4c", 1},
        {"unlock0C", 1},
        {"Minuet", 1},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        PlayerPrefs::DeleteAll();
        prefstest::Set(key, value);
        XPrefs::Init();
        // The 80 seeded keys and the one stored before.
        EXPECT_EQ(Rows(), "81");
        EXPECT_EQ(ChordKeysHeld(), 76);
        for (const char* item : ITEMS) ExpectStored(item, std::string("lock"));
        ExpectStored(key, value);
    }
}

// Changes the seeded store in every way a second seeding would undo, then runs Init again, both in
// the same run and after a restart.
TEST_F(XPrefsTest, ALaterInitWritesNothing) {
    XPrefs::Init();
    PlayerPrefs::SetInt("unlock0c", 0);
    PlayerPrefs::DeleteKey("unlock1c");
    PlayerPrefs::SetString("Bass", "unlock");
    PlayerPrefs::DeleteKey("Rock");
    XPrefs::OpenTrack("Minuet");
    // 80 seeded rows, less the two deleted, plus the one OpenTrack adds. Setting "unlock0c" and
    // "Bass" only overwrites rows.
    ASSERT_EQ(Rows(), "79");

    auto expectUnchanged = [&] {
        EXPECT_EQ(Rows(), "79");
        ExpectStored("unlock0c", 0);
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock1c"));
        ExpectStored("Bass", std::string("unlock"));
        EXPECT_FALSE(PlayerPrefs::HasKey("Rock"));
        ExpectStored("melody_Minuet", 1);
        // One below 76 for the deleted "unlock1c"; "unlock0c" still counts, as its key exists with
        // the value 0.
        EXPECT_EQ(ChordKeysHeld(), 75);
    };
    XPrefs::Init();
    expectUnchanged();
    // At the next start the marker comes from the file.
    PlayerPrefs::ResetRunState();
    XPrefs::Init();
    expectUnchanged();

    // The marker alone is enough, whatever it holds.
    PlayerPrefs::DeleteAll();
    // Even "False" stops the seeding, because Init goes by the marker's presence. The store keeps
    // its single row.
    PlayerPrefs::SetString("inited", "False");
    XPrefs::Init();
    EXPECT_EQ(Rows(), "1");
    ExpectStored("inited", std::string("False"));
}

// Any value other than zero opens a track, 5 and -1 included; a missing key reads as locked.
TEST_F(XPrefsTest, ATrackIsLockedWhileItsIntIsZeroOrAbsent) {
    struct Case {
        const char* name;
        // When false, nothing is stored and value is ignored.
        bool stored;
        int value;
        bool locked;
    };
    const Case cases[] = {
        {"Minuet", true, 0, true},         {"Minuet", true, 1, false},
        {"Minuet", true, 5, false},        {"Minuet", true, -1, false},
        {"Minuet", false, 0, true},        {"Bass Lesson 3", true, 1, false},
        {"Rock 70's Riff", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) +
                     (c.stored ? " = " + std::to_string(c.value) : " absent"));
        // Without this a value stored by an earlier case would remain for the "absent" one.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetInt(std::string("melody_") + c.name, c.value);
        EXPECT_EQ(XPrefs::IsTrackLocked(c.name), c.locked);
    }
}

TEST_F(XPrefsTest, OpenTrackStoresOneUnderTheLockKeyAsWritten) {
    XPrefs::Init();
    XPrefs::OpenTrack("Rock 70's Riff");
    EXPECT_FALSE(XPrefs::IsTrackLocked("Rock 70's Riff"));
    EXPECT_EQ(Rows(), "81");
    // The doubled quote is SQL's way of writing one apostrophe inside a literal. The key itself is
    // stored with a single one.
    EXPECT_EQ(QueryOne(StoreFile(), "SELECT value FROM prefs WHERE key = 'melody_Rock 70''s Riff'"),
              "1");
    ExpectStored("melody_Rock 70's Riff", 1);
    // Other spellings are other tracks.
    EXPECT_TRUE(XPrefs::IsTrackLocked("rock 70's riff"));
    EXPECT_TRUE(XPrefs::IsTrackLocked("Rock 70s Riff"));
    // The trailing space counts: the name is not trimmed before the lookup.
    EXPECT_TRUE(XPrefs::IsTrackLocked("Rock 70's Riff "));

    // A track stored 0 opens too.
    PlayerPrefs::SetInt("melody_Bass Lesson 2", 0);
    // Opening replaces the stored 0 rather than stopping at a key that already exists.
    XPrefs::OpenTrack("Bass Lesson 2");
    ExpectStored("melody_Bass Lesson 2", 1);
    EXPECT_FALSE(XPrefs::IsTrackLocked("Bass Lesson 2"));
}

}  // namespace

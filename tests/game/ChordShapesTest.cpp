// The chord shapes: the committed lists play the chords they are named
// after, and the reader of the lists reports and skips what it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/GStringsExtensions.h"
#include "game/Chord.h"
#include "game/GameManager.h"
#include "platform/app/Log.h"
#include "platform/app/Resources.h"

namespace {

using Guitar::Chord;
using Shapes = std::vector<Chord::Composition>;

// The pitch classes (0 = C) of a chord name: a root c..b with an optional #
// or b, then a quality.
struct ChordTones {
    // TonesOf fills this in before it returns, so the -1 does not reach a caller.
    int root = -1;
    // Held modulo 12, so a tone matches in whatever octave a string plays it.
    std::set<int> tones;
};

// Takes the root letter, then an optional accidental, and looks up the whole remainder as the
// quality, so text left over fails the name. For "c#m" the root is 0 + 1 = 1 and the steps 0, 3, 7
// give {1, 4, 8}.
std::optional<ChordTones> TonesOf(const std::string& name) {
    static const std::map<char, int> ROOTS{{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                           {'g', 7}, {'a', 9}, {'b', 11}};
    static const std::map<std::string, std::vector<int>> QUALITIES{
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},    {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}},  {"5", {0, 7}},
        {"add9", {0, 2, 4, 7}},  {"dim", {0, 3, 6}},  {"aug", {0, 4, 8}},   {"6", {0, 4, 7, 9}},
        {"9", {0, 2, 4, 7, 10}}};
    if (name.empty() || !ROOTS.contains(name[0])) return std::nullopt;
    int root = ROOTS.at(name[0]);
    std::size_t at = 1;
    // An accidental is looked for only after the root letter, so "b7" is the root b with quality
    // 7, while "bb" is b flat.
    if (at < name.size() && name[at] == '#') {
        root += 1;
        ++at;
    } else if (at < name.size() && name[at] == 'b') {
        // A flat is eleven semitones up, not one down, because % keeps the sign in C++: "cb" gives
        // 11, where 0 - 1 would stay at -1.
        root += 11;
        ++at;
    }
    const auto quality = QUALITIES.find(name.substr(at));
    if (quality == QUALITIES.end()) return std::nullopt;
    ChordTones out;
    out.root = root % 12;
    // Wraps past the octave: "bb" has root 10, so its steps 4 and 7 give 14 and 17, kept as 2 and
    // 5.
    for (int step : quality->second) out.tones.insert((root + step) % 12);
    return out;
}

class ChordShapesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is shared by the whole process, so TearDown clears it again for the tests that
        // follow.
        platform::Resources::SetRoot(std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets");
    }
    void TearDown() override { platform::Resources::SetRoot({}); }
};

struct Panel {
    const char* asset;
    int strings;
    // Open notes, lowest string first.
    std::vector<int> open;
    std::vector<std::string> required;
    // Lower bound on the different names in the list, with "none" not counted.
    std::size_t atLeast;
};

TEST_F(ChordShapesTest, EveryCommittedShapePlaysTheChordItIsNamedAfter) {
    const Panel panels[] = {
        {Chord::SIX_ASSET,
         6,
         {40, 45, 50, 55, 59, 64},
         {"c",  "cm", "c7",  "d",   "dm",  "d7",    "e",     "em",    "e7", "a",
          "am", "a7", "g",   "g7",  "gm7", "b",     "bm",    "b7",    "gm", "f",
          "fm", "f7", "am7", "em7", "dm7", "cmaj7", "dsus4", "asus2", "e5"},
         29},
        {Chord::FOUR_ASSET, 4, {28, 33, 38, 43}, {"e", "a", "d", "g", "c", "am", "em"}, 12},
    };
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.asset);
        platform::Log::Capture log;
        const Shapes shapes = Chord::LoadAsset(panel.asset, panel.strings);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty log.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

        std::set<std::string> names;
        for (const Chord::Composition& shape : shapes) {
            SCOPED_TRACE(shape.name);
            names.insert(shape.name);
            // An assertion, because the loop below uses the same index into panel.open, which has
            // one entry for each string.
            ASSERT_EQ(shape.frets.size(), static_cast<std::size_t>(panel.strings));
            std::vector<int> notes;
            for (std::size_t s = 0; s < shape.frets.size(); ++s) {
                // A negative fret is a string that is not played, and 0 is an open one. On six
                // strings, -1 0 2 2 1 0 leaves 45, 52, 57, 60, 64.
                if (shape.frets[s] >= 0) notes.push_back(panel.open[s] + shape.frets[s]);
            }
            // Not a chord name, so TonesOf would reject it. Comparing with all the open notes also
            // rules out a muted string.
            if (shape.name == "none") {
                EXPECT_EQ(notes, panel.open);
                continue;
            }
            const std::optional<ChordTones> chord = TonesOf(shape.name);
            ASSERT_TRUE(chord) << "not a chord name";
            EXPECT_GE(notes.size(), 2u);
            bool hasRoot = false;
            for (int note : notes) {
                // Each sounding note must belong to the chord, but a shape may leave a tone out.
                // Only the root has to be there, and on any string.
                EXPECT_TRUE(chord->tones.contains(note % 12)) << "note " << note;
                hasRoot = hasRoot || note % 12 == chord->root;
            }
            EXPECT_TRUE(hasRoot);
        }
        EXPECT_TRUE(names.contains("none"));
        // The set counts a repeated name once, and the one taken off is "none".
        EXPECT_GE(names.size() - 1, panel.atLeast);
        for (const std::string& name : panel.required) EXPECT_TRUE(names.contains(name)) << name;
    }
}

TEST_F(ChordShapesTest, TheNameParserOfThisTestKnowsSharpsAndFlats) {
    EXPECT_EQ(TonesOf("c#m")->tones, (std::set<int>{1, 4, 8}));
    EXPECT_EQ(TonesOf("bb")->tones, (std::set<int>{10, 2, 5}));
    EXPECT_EQ(TonesOf("b7")->root, 11);
    EXPECT_FALSE(TonesOf("h7"));
    EXPECT_FALSE(TonesOf("cx"));
}

TEST_F(ChordShapesTest, MalformedLinesAreLoggedWithTheirNumberAndSkipped) {
    const std::string text =
        "# six-string shapes\r\n"
        "\n"
        "Am -1 0 2 2 1 0\r\n"
        "c -1 3 2 0 1\n"
        "d -1 -1 0 2 3 2 5\n"
        "e 0 2 2 one 0 0\n"
        "f 1 3 3 2 1 25\n"
        "g 3 2 0 0 0 -2\n"
        "am 0 0 0 0 0 0\n"
        "   # indented comment\n"
        "c/x -1 3 2 0 1 0\n"
        "b\"7 -1 2 1 2 0 2\n"
        "c#m -1 4 6 6 5 4";
    struct Fault {
        int line;
        const char* words;
    };
    const Fault faults[] = {
        {4, "5 frets"}, {5, "7 frets"}, {6, "\"one\""}, {7, "25"},
        {8, "-2"},      {9, "line 3"},  {11, "c/x"},    {12, "b\"7"},
    };
    platform::Log::Capture log;
    const Shapes shapes = Chord::Parse(text, "chords/test.txt", 6);
    // Shapes come out in the order of the text, and of two with one name the first is kept.
    EXPECT_EQ(shapes, (Shapes{{"am", {-1, 0, 2, 2, 1, 0}}, {"c#m", {-1, 4, 6, 6, 5, 4}}}));
    ASSERT_EQ(log.Lines().size(), std::size(faults));
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.line);
        EXPECT_TRUE(
            log.Contains({"chords/test.txt", "line " + std::to_string(f.line) + ":", f.words}));
    }
}

TEST_F(ChordShapesTest, AMissingListIsLoggedAndLeftEmpty) {
    platform::Log::Capture log;
    EXPECT_TRUE(Chord::LoadAsset("chords/missing", 6).empty());
    EXPECT_TRUE(log.Contains({"chords/missing", "no chords"}));
    // One report only: a missing list is not also reported as one without a usable shape.
    EXPECT_EQ(log.Lines().size(), 1u);
}

// An empty panel is never silent: a file with no usable shape says so.
TEST_F(ChordShapesTest, AListWithoutAShapeIsLogged) {
    for (const char* text : {"", "# only a comment\n\n", "c/x -1 3 2 0 1 0\n"}) {
        SCOPED_TRACE(text);
        platform::Log::Capture log;
        EXPECT_TRUE(Chord::Parse(text, "chords/empty.txt", 6).empty());
        EXPECT_TRUE(log.Contains({"chords/empty.txt", "no usable shape"}));
    }
}

TEST_F(ChordShapesTest, TheComponentFollowsTheInstrument) {
    Chord chord;
    chord.dict6Asset = Chord::SIX_ASSET;
    chord.dict4Asset = Chord::FOUR_ASSET;
    EXPECT_EQ(chord.chords().front().frets.size(), 6u);
    Guitar::GameManager::guitar.Set(Guitar::GameManager::Guitar::Bass);
    EXPECT_EQ(chord.chords().front().frets.size(), 4u);
    // The instrument is static and would otherwise stay changed for later tests.
    Guitar::GameManager::guitar.Set(Guitar::GameManager::Guitar::Acoustic);
}

}  // namespace

// The fretboard operations on string views, on the guitar and bass tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "game/GameManager.h"
#include "game/String.h"
#include "game/StringExtensions.h"

namespace {

using Extensions = GStrings::StringExtensions;
using Guitar::GameManager;

// Checks how a string view, a fret and a note number map onto each other under the selected
// instrument. The fixture holds six bare views told apart by idx, and the operations combine that
// idx with the shared GameManager::guitar to pick a row of notes. The selection outlives a test,
// so TearDown puts Acoustic back; tests that begin without a Set count on it.
class StringExtensionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i) _views[i].idx = i;
    }
    void TearDown() override { GameManager::guitar.Set(GameManager::Guitar::Acoustic); }

    GStrings::String& View(int idx) { return _views[idx]; }

  private:
    GStrings::String _views[6];
};

TEST_F(StringExtensionsTest, SetChordGivesTheOpenNotePlusTheFret) {
    struct Case {
        GameManager::Guitar instrument;
        int idx;
        int pos;
        std::optional<std::uint8_t> expected;
    };
    const Case cases[] = {
        {GameManager::Guitar::Acoustic, 5, 0, 64},
        {GameManager::Guitar::Rock, 0, 3, 43},
        {GameManager::Guitar::Bass, 0, 3, 31},
        {GameManager::Guitar::Bass, 3, 0, 43},
        {GameManager::Guitar::Acoustic, 2, -1, std::nullopt},
        {GameManager::Guitar::Bass, 1, -1, std::nullopt},
        // No row for the view: the bass has four strings.
        {GameManager::Guitar::Bass, 4, 0, std::nullopt},
        {GameManager::Guitar::Bass, 5, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "instrument " << static_cast<int>(c.instrument)
                                        << " string " << c.idx << " fret " << c.pos);
        GameManager::guitar.Set(c.instrument);
        GStrings::String& view = View(c.idx);
        // A leftover that no case expects, so the nullopt cases pass only if SetChord clears the
        // note itself.
        view.note = 99;
        Extensions::SetChord(view, c.pos);
        EXPECT_EQ(view.note, c.expected);
    }
}

TEST_F(StringExtensionsTest, ContainsAndOpenReadTheRowOfTheString) {
    // On the guitar, string 3 holds 55 to 58: string 4 opens at 59, so that note belongs to the
    // next row.
    EXPECT_TRUE(Extensions::Contains(View(3), 55));
    EXPECT_TRUE(Extensions::Contains(View(3), 58));
    EXPECT_FALSE(Extensions::Contains(View(3), 59));
    EXPECT_FALSE(Extensions::Contains(View(3), 54));
    EXPECT_EQ(Extensions::Open(View(3)), 55);
    EXPECT_EQ(Extensions::Open(View(4)), 59);
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    EXPECT_EQ(Extensions::Open(View(3)), 43);
    // The bass's last row runs on: 67 is 24 frets above its open 43.
    EXPECT_TRUE(Extensions::Contains(View(3), 67));
    EXPECT_FALSE(Extensions::Contains(View(4), 59));
}

TEST_F(StringExtensionsTest, GetFindsTheViewOfTheNotesString) {
    // The list is not in idx order, so Get must match a view's idx, not its position.
    std::vector<GStrings::String*> list{&View(5), &View(0), &View(3)};
    EXPECT_EQ(Extensions::Get(list, 64), &View(5));
    EXPECT_EQ(Extensions::Get(list, 44), &View(0));
    EXPECT_EQ(Extensions::Get(list, 58), &View(3));
    // Note 50 is on string 2, which the list does not hold.
    EXPECT_EQ(Extensions::Get(list, 50), nullptr);
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    // 45 is fret 2 of the bass's string 3 (43 + 2).
    EXPECT_EQ(Extensions::Get(list, 45), &View(3));
}

}  // namespace

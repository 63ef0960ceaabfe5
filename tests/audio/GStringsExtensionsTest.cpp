/*
 * Checks how a note is mapped to a string of the chosen instrument, and the range tables behind
 * that mapping. The instrument is static state shared by the tests, so those that change it use a
 * fixture that puts Acoustic back.
 */
#include "audio/GStringsExtensions.h"

#include <gtest/gtest.h>

namespace {

using G = Midi::Instrument;
using GStrings::Extensions;

class GStringsExtensionsTest : public ::testing::Test {
  protected:
    void TearDown() override { Extensions::SetInstrument(G::Acoustic); }
};

TEST_F(GStringsExtensionsTest, StringOfANote) {
    // Rows sit on the edges of the ranges: guitar note 44 is the last on string 0 and 45 the first
    // on string 1. Notes outside the table, such as 30 or 89 on guitar, also give 0.
    struct Case {
        G instrument;
        int note, string;
    } cases[] = {
        {G::Acoustic, 30, 0}, {G::Acoustic, 40, 0}, {G::Acoustic, 44, 0}, {G::Acoustic, 45, 1},
        {G::Acoustic, 54, 2}, {G::Acoustic, 58, 3}, {G::Acoustic, 59, 4}, {G::Acoustic, 64, 5},
        {G::Acoustic, 88, 5}, {G::Acoustic, 89, 0}, {G::Electro, 59, 4},  {G::Rock, 88, 5},
        {G::Bass, 28, 0},     {G::Bass, 33, 1},     {G::Bass, 42, 2},     {G::Bass, 43, 3},
        {G::Bass, 67, 3},     {G::Bass, 68, 0},     {G::Bass, 88, 0},
    };
    for (const Case& c : cases) {
        Extensions::SetInstrument(c.instrument);
        EXPECT_EQ(Extensions::GetStringIdx(static_cast<std::uint8_t>(c.note)), c.string)
            << static_cast<int>(c.instrument) << " note " << c.note;
    }
}

// Starts without choosing an instrument, so it relies on Acoustic being in force.
TEST_F(GStringsExtensionsTest, TableInForceFollowsTheInstrument) {
    EXPECT_EQ(Extensions::ranges().size(), 6u);
    EXPECT_EQ(Extensions::ranges()[5][0], 64);
    Extensions::SetInstrument(G::Bass);
    ASSERT_EQ(Extensions::ranges().size(), 4u);
    EXPECT_EQ(Extensions::ranges()[3][0], 43);
    EXPECT_EQ(Extensions::ranges()[3][1], 67);
    Extensions::SetInstrument(G::Rock);
    EXPECT_EQ(Extensions::ranges().size(), 6u);
}

TEST(GStringsTablesTest, EachStringEndsOneBelowTheNextOpenString) {
    for (const auto table : {std::span<const Extensions::Row>(Extensions::guitar),
                             std::span<const Extensions::Row>(Extensions::bass)}) {
        for (std::size_t i = 0; i + 1 < table.size(); ++i)
            EXPECT_EQ(table[i][1] + 1, table[i + 1][0]);
        // The last string has no neighbour to end it and spans 24 semitones: 64 to 88 and 43 to
        // 67.
        EXPECT_EQ(table.back()[1] - table.back()[0], 24);
    }
}

}  // namespace

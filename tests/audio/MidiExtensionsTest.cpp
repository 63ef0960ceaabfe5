/*
 * Checks note folding and voice fades as plain calculations, with tables holding inputs beside the
 * expected fields. Fade hands back a new voice, which the tests inspect or feed into a second
 * fade. The fade cases share one rule: a voice is over once its position p lies beyond its last
 * frame nl.
 */
#include "audio/MidiExtensions.h"

#include <gtest/gtest.h>

namespace {

using Midi::Extensions;
using Midi::Voice;

TEST(MidiExtensionsTest, FoldsNotesIntoTheRangeByWholeOctaves) {
    // A note that lies a whole number of octaves outside the range goes one octave further than it
    // needs to: 28 is 12 below 40 and gives 28 + 24 = 52, not 40; 112 is 24 above 88 and gives 112
    // - 36 = 76.
    struct Case {
        int note, lower, upper, folded;
    } cases[] = {
        {28, 40, 88, 52}, {30, 40, 88, 42},  {39, 40, 88, 51},  {100, 40, 88, 76},
        {89, 40, 88, 77}, {40, 40, 88, 40},  {88, 40, 88, 88},  {16, 40, 88, 52},
        {0, 28, 67, 36},  {127, 28, 67, 55}, {112, 40, 88, 76}, {60, 40, 88, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Extensions::Fold(static_cast<std::uint8_t>(c.note), static_cast<std::uint8_t>(c.lower),
                             static_cast<std::uint8_t>(c.upper)),
            c.folded)
            << c.note << " into " << c.lower << "-" << c.upper;
    }
}

TEST(MidiExtensionsTest, FadeTable) {
    // The rows follow fl = min(fadeSamples, nl - p) and new nl = p + fl - 1: p 10, nl 40 and a
    // fade of 100 give fl 30 and nl 39.
    struct Case {
        std::int32_t p;
        std::uint32_t nl;
        int fadeSamples;
        std::int32_t fl, fs;
        std::uint32_t newNl;
    } cases[] = {
        {10, 1000, 100, 100, 10, 109},  // a full fade
        {10, 40, 100, 30, 10, 39},      // shorter than the fade: what is left
        {10, 10, 100, 0, 10, 9},        // on its last frame: ends before the next mix
        {5, 1000, 0, 0, 5, 4},          // no fade length: cut at once
        {0, 1000, 50, 50, 0, 49},       // not begun: plays only its fade
    };
    for (const Case& c : cases) {
        Voice v;
        v.data = reinterpret_cast<const std::int16_t*>(&c);
        v.p = c.p;
        v.nl = c.nl;
        v.idx = 3;
        const Voice faded = Extensions::Fade(v, c.fadeSamples);
        EXPECT_TRUE(faded.f);
        EXPECT_EQ(faded.fl, c.fl) << c.p << "/" << c.nl;
        EXPECT_EQ(faded.fs, c.fs);
        EXPECT_EQ(faded.nl, c.newNl);
        EXPECT_EQ(faded.idx, 3);
        // p is signed and nl unsigned, so both are widened first; a direct comparison would turn a
        // negative p into a huge value.
        EXPECT_GT(static_cast<std::int64_t>(faded.p) + faded.fl,
                  static_cast<std::int64_t>(faded.nl));
    }
}

TEST(MidiExtensionsTest, FadingAVoiceThatHasNotBegunWithNoLengthEndsIt) {
    Voice v;
    v.data = reinterpret_cast<const std::int16_t*>(&v);
    v.p = 0;
    v.nl = 1000;
    const Voice faded = Extensions::Fade(v, 0);
    // It must be past its last frame, never an unsigned wrap that plays on.
    EXPECT_GT(static_cast<std::int64_t>(faded.p), static_cast<std::int64_t>(faded.nl));
}

TEST(MidiExtensionsTest, RefadingStartsFromTheCurrentFrame) {
    Voice v;
    v.data = reinterpret_cast<const std::int16_t*>(&v);
    v.p = 10;
    v.nl = 1000;
    Voice faded = Extensions::Fade(v, 100);
    // Moves the voice 40 frames into its fade. The second fade then ends at 50 + 59 - 1 = 108, one
    // frame before the first one's end.
    faded.p = 50;
    const Voice again = Extensions::Fade(faded, 100);
    EXPECT_EQ(again.fs, 50);
    EXPECT_EQ(again.fl, 59);  // nl 109 − p 50
    EXPECT_EQ(again.nl, 108u);
}

}  // namespace

/*
 * Checks that a finger keeps its id until it lifts and that the lowest free id is used next: once
 * 900 releases 0, finger 5 gets 0 and finger 6 gets 2, since 17 still holds 1.
 */
#include "platform/backend/FingerMap.h"

#include <gtest/gtest.h>

namespace {

TEST(FingerMapTest, IdsFollowTheOrderFingersWentDownAndFreedIdsComeBack) {
    platform::FingerMap fingers;
    EXPECT_EQ(fingers.Down(900), 0);
    EXPECT_EQ(fingers.Down(17), 1);
    EXPECT_EQ(fingers.Down(900), 0);  // still the same finger
    EXPECT_EQ(fingers.Up(900), 0);
    EXPECT_EQ(fingers.Find(17), 1);
    EXPECT_EQ(fingers.Down(5), 0);  // the lowest free id
    EXPECT_EQ(fingers.Down(6), 2);
    EXPECT_EQ(fingers.Up(42), std::nullopt);
    EXPECT_EQ(fingers.Find(900), std::nullopt);
    EXPECT_EQ(fingers.NextFree(), 3);
}

}  // namespace

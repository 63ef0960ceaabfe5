/*
 * Checks that a bag ends the subscriptions it holds in the order they were added, either on
 * DisposeAll or on its own destruction.
 */
#include "platform/rx/SubscriptionBag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Subscription;
using platform::SubscriptionBag;

TEST(SubscriptionBagTest, DisposeAllEndsEachInOrderAndEmptiesTheBag) {
    std::vector<int> ended;
    SubscriptionBag bag;
    for (int i = 0; i < 3; ++i) bag.Add(Subscription([&ended, i] { ended.push_back(i); }));
    Subscription([&ended] { ended.push_back(3); }).AddTo(bag);
    // An empty subscription is not kept, so the size is four: three from the loop and one through
    // AddTo.
    bag.Add(Subscription());
    EXPECT_EQ(bag.Size(), 4u);

    bag.DisposeAll();
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(bag.Empty());
    bag.DisposeAll();
    EXPECT_EQ(ended.size(), 4u);
}

TEST(SubscriptionBagTest, ASubscriptionAddedWhileDisposingStaysForTheNextRound) {
    SubscriptionBag bag;
    int lateEnds = 0;
    // The end action adds to the very bag that is being emptied. The newcomer must survive this
    // round, so the first DisposeAll leaves one entry and the second ends it.
    bag.Add(Subscription([&] { bag.Add(Subscription([&] { ++lateEnds; })); }));
    bag.DisposeAll();
    EXPECT_EQ(bag.Size(), 1u);
    EXPECT_EQ(lateEnds, 0);
    bag.DisposeAll();
    EXPECT_EQ(lateEnds, 1);
}

TEST(SubscriptionBagTest, DestroyingTheBagEndsWhatItHolds) {
    int ends = 0;
    {
        SubscriptionBag bag;
        bag.Add(Subscription([&] { ++ends; }));
        bag.Add(Subscription([&] { ++ends; }));
    }
    EXPECT_EQ(ends, 2);
}

}  // namespace

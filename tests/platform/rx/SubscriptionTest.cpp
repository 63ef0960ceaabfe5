/*
 * Checks that a subscription runs its end action once at most, whether it ends by Dispose,
 * destruction or assignment, and that moving passes the action on.
 */
#include "platform/rx/Subscription.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Subscription;

TEST(SubscriptionTest, EndsExactlyOnceWhateverEndsIt) {
    int ends = 0;
    {
        Subscription s([&] { ++ends; });
        EXPECT_TRUE(s.IsActive());
        s.Dispose();
        s.Dispose();
        EXPECT_FALSE(s.IsActive());
    }
    EXPECT_EQ(ends, 1);
}

TEST(SubscriptionTest, EndsWhenItsOwnerGoesButNotWhenKeptForever) {
    int ends = 0;
    {
        Subscription member([&] { ++ends; });
    }
    EXPECT_EQ(ends, 1);
    {
        Subscription kept([&] { ++ends; });
        // Gives up the end action without running it, so the handle is inactive and its
        // destruction changes nothing.
        kept.Forever();
        EXPECT_FALSE(kept.IsActive());
    }
    EXPECT_EQ(ends, 1);
}

TEST(SubscriptionTest, MovingHandsOverAndAssigningEndsTheOldOne) {
    std::vector<std::string> ended;
    Subscription a([&] { ended.push_back("a"); });
    Subscription b(std::move(a));
    // The action now belongs to b, so disposing the moved-from handle does nothing.
    a.Dispose();
    EXPECT_TRUE(ended.empty());

    // The handle ends what it held, a's action, when it takes over the new one.
    b = Subscription([&] { ended.push_back("c"); });
    EXPECT_EQ(ended, std::vector<std::string>{"a"});
    b.Dispose();
    EXPECT_EQ(ended, (std::vector<std::string>{"a", "c"}));
}

TEST(SubscriptionTest, AnEndActionThatReachesItsOwnHandleRunsOnce) {
    int ends = 0;
    Subscription s;
    // The action disposes the handle it is running from, which must not start it a second time.
    s = Subscription([&] {
        ++ends;
        s.Dispose();
    });
    s.Dispose();
    EXPECT_EQ(ends, 1);
}

TEST(SubscriptionTest, CompositeEndsEveryPartInOrderOnce) {
    std::vector<int> ended;
    std::vector<Subscription> parts;
    for (int i = 0; i < 3; ++i) parts.emplace_back([&ended, i] { ended.push_back(i); });
    // An empty part is allowed and adds nothing to the order.
    parts.emplace_back();
    Subscription all = Subscription::Composite(std::move(parts));
    all.Dispose();
    all.Dispose();
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
}

}  // namespace

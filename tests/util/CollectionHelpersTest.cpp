/*
 * Pins down two range helpers: ForEach, which walks at once over what the range held at the start,
 * and Do, which wraps a range lazily and runs an action as elements go by. The tests for Do log or
 * count the calls to fix the moment at which the action runs.
 */
#include "util/CollectionHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

using util::CollectionHelpers;

// After the first visit the list is 2, 3, 4, 5, 99. The 99 is not visited because it came later,
// and it alone remains once the others have erased themselves.
TEST(CollectionHelpersTest, ForEachVisitsWhatTheListHeldAtTheStart) {
    std::vector<int> items{1, 2, 3, 4, 5};
    std::vector<int> visited;
    CollectionHelpers::ForEach(items, [&](int item) {
        visited.push_back(item);
        std::erase(items, item);  // removing as it walks
        if (item == 1) items.push_back(99);
    });
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(items, (std::vector<int>{99}));
}

TEST(CollectionHelpersTest, ForEachWalksAnyRangeInOrder) {
    const std::list<std::string> items{"a", "b", "c"};
    std::string seen;
    CollectionHelpers::ForEach(items, [&](const std::string& s) { seen += s; });
    EXPECT_EQ(seen, "abc");
}

TEST(CollectionHelpersTest, DoCallsNothingUntilWalked) {
    std::vector<int> items{1, 2, 3};
    int calls = 0;
    auto lazy = CollectionHelpers::Do(items, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
    (void)lazy;
}

TEST(CollectionHelpersTest, DoYieldsEveryElementUnchangedCallingTheActionAsItGoes) {
    std::vector<int> items{4, 5, 6};
    std::vector<std::string> log;
    for (int item : CollectionHelpers::Do(
             items, [&](int i) { log.push_back("action " + std::to_string(i)); })) {
        log.push_back("yield " + std::to_string(item));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"action 4", "yield 4", "action 5", "yield 5",
                                             "action 6", "yield 6"}));
}

TEST(CollectionHelpersTest, DoCallsTheActionOnlyForWhatIsTaken) {
    std::vector<int> items{1, 2, 3, 4};
    std::vector<int> acted;
    auto lazy = CollectionHelpers::Do(items, [&](int i) { acted.push_back(i); });
    // The search reads 1 and 2 and stops there, so the action never reaches 3 and 4.
    auto found = std::ranges::find_if(lazy, [](int i) { return i == 2; });
    ASSERT_NE(found, lazy.end());
    EXPECT_EQ(*found, 2);
    EXPECT_EQ(acted, (std::vector<int>{1, 2}));  // reading the found element again calls nothing
}

TEST(CollectionHelpersTest, DoCallsTheActionForElementsSteppedPastUnread) {
    std::vector<int> items{1, 2, 3, 4};
    std::vector<int> acted;
    auto lazy = CollectionHelpers::Do(items, [&](int i) { acted.push_back(i); });
    // Stepping over 1 and 2 without reading them still runs the action for both.
    auto third = std::ranges::next(lazy.begin(), 2);
    EXPECT_EQ(acted, (std::vector<int>{1, 2}));
    EXPECT_EQ(*third, 3);
    // Moves on from 3 to 4, then walks past 4 to count it, which runs the action for that last
    // element.
    EXPECT_EQ(std::ranges::distance(++third, lazy.end()), 1);
    EXPECT_EQ(acted, (std::vector<int>{1, 2, 3, 4}));
}

TEST(CollectionHelpersTest, DoOwnsATemporaryRange) {
    int sum = 0;
    int calls = 0;
    // The vector is a temporary that may be gone before the loop body runs, so the result of Do
    // has to hold the elements itself.
    for (int item : CollectionHelpers::Do(std::vector<int>{1, 2, 3}, [&](int) { ++calls; }))
        sum += item;
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(calls, 3);
}

}  // namespace

/*
 * Checks a value that hands its current state to a new subscriber at once and then publishes
 * changes. The tests cover which sets are published and how sets or subscriptions made inside a
 * callback settle. A subscriber may skip a value that has already been replaced, but the latest
 * one reaches it once. Where only changes matter, the record is cleared after subscribing to drop
 * the initial delivery.
 */
#include "platform/rx/ObservableValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rx/RxTestUtil.h"

namespace {

using platform::ObservableValue;
using platform::Subscription;

TEST(ObservableValueTest, ASubscriberGetsTheCurrentValueAtOnceThenChanges) {
    ObservableValue<int> value(3);
    std::vector<int> seen;
    auto sub = value.Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<int>{3});
    value.Set(4);
    sub.Dispose();
    value.Set(5);
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    EXPECT_EQ(value.Value(), 5);
    // Binding to a plain const int reference goes through the implicit conversion, which gives the
    // same value as Value().
    const int& read = value;
    EXPECT_EQ(read, 5);
}

// The sets are applied in order to a value that starts at 0, and published lists what a subscriber
// should then see. At least one set is needed, because the test reads the last one.
struct SetCase {
    const char* name;
    bool forced;
    std::vector<int> sets;
    std::vector<int> published;
};

// The case's name, not its bytes, in the test log.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class ObservableValueSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(ObservableValueSetTest, PublishesWhatItShould) {
    const auto& c = GetParam();
    ObservableValue<int> value;
    std::vector<int> seen;
    auto sub = value.Subscribe([&](int v) { seen.push_back(v); });
    seen.clear();
    for (int v : c.sets) c.forced ? value.SetForced(v) : value.Set(v);
    EXPECT_EQ(seen, c.published);
    EXPECT_EQ(value.Value(), c.sets.back());
}

// Starting from 0, the plain row drops the first 0 and the repeated 1 and 2, but publishes the
// final 1 because it differs from the 2 before it. The forced row publishes repeats too.
INSTANTIATE_TEST_SUITE_P(
    Sets, ObservableValueSetTest,
    ::testing::Values(SetCase{"SetSkipsEqual", false, {0, 1, 1, 2, 2, 1}, {1, 2, 1}},
                      SetCase{"ForcedAlwaysPublishes", true, {0, 1, 1}, {0, 1, 1}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ObservableValueTest, ANewerValueSetBySubscriberIsTheLastEveryoneSees) {
    ObservableValue<int> value(0);
    std::vector<std::string> seen;
    auto clamp = value.Subscribe([&](int v) {
        seen.push_back("clamp" + std::to_string(v));
        // The nested Set delivers 10 to both subscribers before the outer delivery resumes. The
        // outer one then drops 42 for view, which would otherwise end on a stale value.
        if (v > 10) value.Set(10);
    });
    auto view = value.Subscribe([&](int v) { seen.push_back("view" + std::to_string(v)); });
    seen.clear();
    value.Set(42);
    EXPECT_EQ(seen, (std::vector<std::string>{"clamp42", "clamp10", "view10"}));
    EXPECT_EQ(value.Value(), 10);
}

TEST(ObservableValueTest, AValueSetFromTheFirstCallReachesTheNewSubscriber) {
    ObservableValue<int> value(1);
    std::vector<int> seen;
    auto sub = value.Subscribe([&](int v) {
        seen.push_back(v);
        // Runs while Subscribe is still making its first call, before sub is assigned, and the new
        // subscriber must still be told about the 2.
        if (v == 1) value.Set(2);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(ObservableValueTest, OneSubscribingDuringAPublishGetsTheNewValueOnce) {
    ObservableValue<int> value(0);
    std::vector<int> late;
    Subscription lateSub;
    auto first = value.Subscribe([&](int v) {
        // The value is already 1 when this runs, so the new subscriber gets 1 on subscribing. The
        // publish in progress must not hand it over a second time.
        if (v == 1) lateSub = value.Subscribe([&](int w) { late.push_back(w); });
    });
    value.Set(1);
    EXPECT_EQ(late, std::vector<int>{1});
}

TEST(ObservableValueTest, AsStreamStartsWithTheCurrentValue) {
    ObservableValue<std::string> name("a");
    rxtest::Recorder<std::string> seen;
    auto sub = seen.Attach(name.AsStream());
    name.Set("b");
    name.Set("b");
    EXPECT_EQ(seen.values, (std::vector<std::string>{"a", "b"}));
    sub.Dispose();
    EXPECT_EQ(name.SubscriberCount(), 0u);
}

TEST(ObservableValueTest, ASubscriptionMayOutliveItsValue) {
    Subscription sub;
    auto value = std::make_unique<ObservableValue<int>>(1);
    auto stream = value->AsStream();
    sub = value->Subscribe([](int) {});
    value.reset();
    sub.Dispose();
    rxtest::Recorder<int> seen;
    // The stream was taken while the value existed; attached afterwards, it has no current value
    // to start with.
    auto late = seen.Attach(stream);
    EXPECT_TRUE(seen.values.empty());
}

}  // namespace

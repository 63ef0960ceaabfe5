/*
 * Checks the operators that join several streams: merging, combining, stopping, switching,
 * flattening and sharing. ManualSource plays the upstream side and counts its live subscriptions,
 * while Recorder keeps what comes out, so a test can check both the output and the clean-up. The
 * source does not drop a subscription by itself when it completes or fails, so a count of zero
 * shows that the operator disposed it. Subscriptions are held in locals to stay active for the
 * length of a test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/rx/ObservableValue.h"
#include "platform/rx/RxTestUtil.h"
#include "platform/rx/Stream.h"
#include "platform/rx/Streams.h"

namespace {

using platform::ObservableValue;
using platform::Observer;
using platform::Stream;
using platform::Streams;
using platform::Subscription;
using rxtest::ManualSource;
using rxtest::Recorder;

TEST(StreamCombineTest, MergeInterleavesAndCompletesWhenAllHave) {
    ManualSource<int> a, b, c;
    Recorder<int> seen;
    auto sub = seen.Attach(a.AsStream().Merge(b.AsStream(), c.AsStream()));
    a.Next(1);
    b.Next(2);
    c.Next(3);
    a.Next(4);
    a.Complete();
    b.Complete();
    // Two of the three sources are done, but c can still send, so the merged stream has to stay
    // open.
    EXPECT_FALSE(seen.Ended());
    c.Next(5);
    c.Complete();
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen.completions, 1);
}

TEST(StreamCombineTest, MergeEndsEverySourceOnAnError) {
    ManualSource<int> a, b;
    Recorder<int> seen;
    auto sub = seen.Attach(Streams::Merge(a.AsStream(), b.AsStream()));
    b.Error("b failed");
    // The failure of b has already ended the merge and released a, so this value finds no
    // observer.
    a.Next(1);
    EXPECT_EQ(seen.ErrorMessage(), "b failed");
    EXPECT_TRUE(seen.values.empty());
    EXPECT_EQ(a.Active() + b.Active(), 0);
}

TEST(StreamCombineTest, CombineLatestStartsOnceBothHaveAValue) {
    ManualSource<int> numbers;
    ManualSource<std::string> names;
    Recorder<std::string> seen;
    auto sub = seen.Attach(numbers.AsStream().CombineLatest(
        names.AsStream(), [](int n, const std::string& s) { return s + std::to_string(n); }));
    numbers.Next(1);
    // Replaces the 1 before names has sent anything, so the first result is "a2" and the 1 is not
    // seen at all.
    numbers.Next(2);
    names.Next("a");
    numbers.Next(3);
    names.Next("b");
    EXPECT_EQ(seen.values, (std::vector<std::string>{"a2", "a3", "b3"}));
}

// How combining two streams ends, after the listed steps.
struct CombineEndCase {
    const char* name;
    std::vector<const char*> steps;  // "a1" value on a, "ac" a completes, "ae" a fails...
    int completions;
    int errors;
};

// The case's name, not its bytes, in the test log.
void PrintTo(const CombineEndCase& c, std::ostream* os) {
    *os << c.name;
}

class CombineLatestEndTest : public ::testing::TestWithParam<CombineEndCase> {};

TEST_P(CombineLatestEndTest, EndsAsItShould) {
    const auto& c = GetParam();
    ManualSource<int> a, b;
    Recorder<std::tuple<int, int>> seen;
    auto sub = seen.Attach(Streams::CombineLatest(a.AsStream(), b.AsStream()));
    for (const char* step : c.steps) {
        // The first character picks the source and the second the action. A digit is sent as its
        // own value, so "b1" sends 1 on b and values are limited to 0 through 9.
        auto& source = step[0] == 'a' ? a : b;
        if (step[1] == 'c') {
            source.Complete();
        } else if (step[1] == 'e') {
            source.Error("failed");
        } else {
            source.Next(step[1] - '0');
        }
    }
    EXPECT_EQ(seen.completions, c.completions);
    EXPECT_EQ(seen.errors, c.errors);
    // However the combination ended, it must have let go of both sources, including one that was
    // still running.
    if (seen.Ended()) {
        EXPECT_EQ(a.Active() + b.Active(), 0);
    }
}

// When one side completes after sending a value, its last value can still pair with new ones from
// the other side, so the result stays open. When b completes with no value, no pair can ever form,
// so the result completes although a is still running.
INSTANTIATE_TEST_SUITE_P(
    Ends, CombineLatestEndTest,
    ::testing::Values(CombineEndCase{"OneDoneOtherStillGoing", {"a1", "b1", "ac"}, 0, 0},
                      CombineEndCase{"BothDone", {"a1", "b1", "ac", "bc"}, 1, 0},
                      CombineEndCase{"OneDoneWithoutAValue", {"a1", "bc"}, 1, 0},
                      CombineEndCase{"AnError", {"a1", "be"}, 0, 1}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(StreamCombineTest, CombineLatestOfThreeGivesTuples) {
    ManualSource<int> a, b, c;
    Recorder<std::tuple<int, int, int>> seen;
    auto sub = seen.Attach(Streams::CombineLatest(a.AsStream(), b.AsStream(), c.AsStream()));
    a.Next(1);
    b.Next(2);
    c.Next(3);
    // Only b's place in the tuple changes; the latest values of a and c are reused to give {1, 5,
    // 3}.
    b.Next(5);
    EXPECT_EQ(seen.values, (std::vector<std::tuple<int, int, int>>{{1, 2, 3}, {1, 5, 3}}));
}

TEST(StreamCombineTest, TakeUntilCompletesAtTheOtherStreamsFirstValue) {
    ManualSource<int> source;
    ManualSource<std::string> stop;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().TakeUntil(stop.AsStream()));
    source.Next(1);
    // A stop stream that completes without a value is no signal to stop, so the 2 sent next still
    // gets through.
    stop.Complete();
    source.Next(2);
    EXPECT_FALSE(seen.Ended());
    ManualSource<std::string> stop2;
    Recorder<int> seen2;
    // Uses the same source for a second subscriber, while the first stays attached. The stop value
    // therefore ends only seen2, and the 3 sent afterwards reaches only seen.
    auto sub2 = seen2.Attach(source.AsStream().TakeUntil(stop2.AsStream()));
    stop2.Next("now");
    source.Next(3);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen2.values, std::vector<int>{});
    EXPECT_EQ(seen2.completions, 1);
    EXPECT_EQ(stop2.Active(), 0);
}

TEST(StreamCombineTest, TakeUntilEndsWithTheOtherStreamsError) {
    ManualSource<int> source, stop;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().TakeUntil(stop.AsStream()));
    stop.Error("stop failed");
    EXPECT_EQ(seen.ErrorMessage(), "stop failed");
    EXPECT_EQ(source.Active(), 0);
}

TEST(StreamCombineTest, TakeUntilASignalThatFiresAtOnceNeverStartsTheSource) {
    ManualSource<int> source;
    Recorder<int> seen;
    // Return delivers its value during the subscribe call. The source stays unstarted only if the
    // stop stream is subscribed first, so this test fixes that order.
    auto sub = seen.Attach(source.AsStream().TakeUntil(Streams::Return(1)));
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(source.Subscribed(), 0);
}

// The outer source sends streams as its values, and the two inner sources let a test tell the
// current stream from the one it replaced.
class SwitchTest : public ::testing::Test {
  protected:
    ManualSource<Stream<int>> outer;
    ManualSource<int> first, second;
    Recorder<int> seen;
};

TEST_F(SwitchTest, FollowsOnlyTheLatestInnerStream) {
    auto sub = seen.Attach(outer.AsStream().Switch());
    outer.Next(first.AsStream());
    first.Next(1);
    outer.Next(second.AsStream());
    // The switch to second has disposed the subscription on first, so this 2 goes nowhere.
    first.Next(2);
    second.Next(3);
    EXPECT_EQ(seen.values, (std::vector<int>{1, 3}));
    EXPECT_EQ(first.Active(), 0);
    sub.Dispose();
    // Disposing the result must release both levels, the outer stream and whichever inner stream
    // is current.
    EXPECT_EQ(second.Active() + outer.Active(), 0);
}

TEST_F(SwitchTest, CompletesOnlyWhenOuterAndCurrentInnerHave) {
    auto sub = seen.Attach(outer.AsStream().Switch());
    outer.Next(first.AsStream());
    // No further inner stream can arrive, but first is still running, so the end has to wait for
    // it.
    outer.Complete();
    EXPECT_FALSE(seen.Ended());
    first.Complete();
    EXPECT_EQ(seen.completions, 1);

    Recorder<int> other;
    ManualSource<Stream<int>> outer2;
    auto sub2 = other.Attach(outer2.AsStream().Switch());
    // This inner stream completes as soon as it is subscribed, which must not end the result
    // because the outer stream may still send another.
    outer2.Next(Streams::Empty<int>());
    EXPECT_FALSE(other.Ended());
    outer2.Complete();
    EXPECT_EQ(other.completions, 1);
}

TEST_F(SwitchTest, AnInnerErrorEndsEverything) {
    auto sub = seen.Attach(outer.AsStream().Switch());
    outer.Next(first.AsStream());
    first.Error("inner failed");
    EXPECT_EQ(seen.ErrorMessage(), "inner failed");
    EXPECT_EQ(outer.Active(), 0);
}

TEST_F(SwitchTest, SelectSwitchMapsEachValueToAStream) {
    ManualSource<int> keys;
    Recorder<std::string> names;
    // Return and StartWith deliver during the subscribe call, so each key's two strings are out
    // before the next key is sent and nothing is cut off by the switch.
    auto sub = names.Attach(keys.AsStream().SelectSwitch(
        [](int k) { return Streams::Return(std::to_string(k)).StartWith("start"); }));
    keys.Next(1);
    keys.Next(2);
    EXPECT_EQ(names.values, (std::vector<std::string>{"start", "1", "start", "2"}));
}

// Every inner stream runs until it ends by itself: two waits on one source
// both see its next value, and each ends with its First.
TEST_F(SwitchTest, SelectManyKeepsEveryInnerStreamUntilItEnds) {
    ManualSource<int> taps;
    auto sub = seen.Attach(taps.AsStream().SelectMany([this](int tap) {
        // The tap is captured by value, as the inner stream outlives the selector call, and First
        // ends the wait after one value.
        return first.AsStream().First().Select([tap](int v) { return tap * v; });
    }));
    taps.Next(1);
    taps.Next(2);
    // Both waits are open and receive the same 10, giving 1 * 10 and 2 * 10 in the order of the
    // taps. Both then end, so the 11 sent later is lost.
    first.Next(10);
    EXPECT_EQ(seen.values, (std::vector<int>{10, 20}));
    EXPECT_EQ(first.Active(), 0);
    first.Next(11);
    taps.Next(3);
    taps.Complete();
    EXPECT_FALSE(seen.Ended());
    // The third tap yields 3 * 12 = 36. That ends the last inner stream, and as taps has already
    // completed, the result completes now.
    first.Next(12);
    EXPECT_EQ(seen.values, (std::vector<int>{10, 20, 36}));
    EXPECT_EQ(seen.completions, 1);
}

TEST_F(SwitchTest, SelectManyDisposesTheRunningInnerStreams) {
    ManualSource<int> taps;
    auto sub = seen.Attach(taps.AsStream().SelectMany([this](int) { return first.AsStream(); }));
    taps.Next(1);
    taps.Next(2);
    taps.Next(3);
    // Earlier inner streams are kept when a new tap arrives, unlike with Switch, so the same
    // source is subscribed three times.
    EXPECT_EQ(first.Active(), 3);
    sub.Dispose();
    EXPECT_EQ(first.Active() + taps.Active(), 0);

    // An inner stream that ends at once leaves nothing behind.
    Recorder<int> once;
    auto sub2 = once.Attach(taps.AsStream().SelectMany([](int v) { return Streams::Return(v); }));
    taps.Next(4);
    taps.Complete();
    EXPECT_EQ(once.values, std::vector<int>{4});
    EXPECT_EQ(once.completions, 1);
}

TEST_F(SwitchTest, SelectManyEndsOnAnInnerErrorOrAThrowingSelector) {
    ManualSource<int> taps;
    auto sub = seen.Attach(taps.AsStream().SelectMany([this](int) { return first.AsStream(); }));
    taps.Next(1);
    // An error in one inner stream ends the whole result, so taps must be released even though it
    // has not ended itself.
    first.Error("inner failed");
    EXPECT_EQ(seen.ErrorMessage(), "inner failed");
    EXPECT_EQ(taps.Active(), 0);

    Recorder<int> thrown;
    auto sub2 = thrown.Attach(taps.AsStream().SelectMany([this](int v) {
        // The exception has to arrive as the stream's error rather than escape through taps.Next.
        // The inner stream opened for the first tap must be disposed as well.
        if (v == 2) throw std::runtime_error("no stream for 2");
        return first.AsStream();
    }));
    taps.Next(1);
    taps.Next(2);
    EXPECT_EQ(thrown.ErrorMessage(), "no stream for 2");
    EXPECT_EQ(taps.Active() + first.Active(), 0);
}

class ShareTest : public ::testing::Test {
  protected:
    ManualSource<int> source;
    // Built from source, which must therefore be declared before it. Creating the shared stream
    // does not subscribe yet; the first subscriber does that.
    Stream<int> shared = source.AsStream().Share();
    Recorder<int> a, b;
};

TEST_F(ShareTest, AllSubscribersShareOneUpstreamSubscription) {
    auto sa = a.Attach(shared);
    auto sb = b.Attach(shared);
    source.Next(1);
    EXPECT_EQ(source.Subscribed(), 1);
    // One subscriber leaving must not close the connection while b still uses it; only the last to
    // leave does.
    sa.Dispose();
    source.Next(2);
    EXPECT_EQ(source.Active(), 1);
    sb.Dispose();
    EXPECT_EQ(source.Active(), 0);
    EXPECT_EQ(a.values, std::vector<int>{1});
    EXPECT_EQ(b.values, (std::vector<int>{1, 2}));
}

TEST_F(ShareTest, SubscribingAfterAllLeftConnectsAnew) {
    auto sa = a.Attach(shared);
    // The last subscriber has left, so the upstream subscription is dropped. The next one makes a
    // second subscription, leaving two started and one active.
    sa.Dispose();
    auto sb = b.Attach(shared);
    source.Next(3);
    EXPECT_EQ(source.Subscribed(), 2);
    EXPECT_EQ(source.Active(), 1);
    EXPECT_EQ(b.values, std::vector<int>{3});
}

TEST_F(ShareTest, TheEndReachesEveryoneAndTheNextSubscriberReconnects) {
    auto sa = a.Attach(shared);
    auto sb = b.Attach(shared);
    source.Complete();
    EXPECT_EQ(a.completions + b.completions, 2);
    // The upstream is released by its completion alone, as sa and sb have not been disposed.
    EXPECT_EQ(source.Active(), 0);
    Recorder<int> c;
    // The earlier end is not replayed to c; subscribing opens a new connection, which then
    // delivers the 4.
    auto sc = c.Attach(shared);
    source.Next(4);
    EXPECT_EQ(source.Subscribed(), 2);
    EXPECT_EQ(c.values, std::vector<int>{4});
}

TEST_F(ShareTest, OneJoiningDuringAValueWaitsForTheNext) {
    Subscription late;
    auto sa = shared.Subscribe([&](int) {
        // Attaches only once, because late is active from then on. Since b joins during the
        // delivery of 1, it first receives 2, and it joins the open connection instead of starting
        // another.
        if (!late.IsActive()) late = b.Attach(shared);
    });
    source.Next(1);
    source.Next(2);
    EXPECT_EQ(b.values, std::vector<int>{2});
    EXPECT_EQ(source.Subscribed(), 1);
}

TEST_F(ShareTest, OverAValueOnlyTheFirstSubscriberGetsTheCurrentValueOnce) {
    ObservableValue<int> value(5);
    auto sharedValue = value.AsStream().Share();
    auto sa = a.Attach(sharedValue);
    // The first attach opened the connection and was given the 5. This one joins a connection
    // already running, so it sees nothing until the value changes to 6.
    auto sb = b.Attach(sharedValue);
    EXPECT_EQ(value.SubscriberCount(), 1u);
    value.Set(6);
    EXPECT_EQ(a.values, (std::vector<int>{5, 6}));
    EXPECT_EQ(b.values, std::vector<int>{6});
}

TEST_F(ShareTest, ASourceThatEndsAtOnceStillReachesTheFirstSubscriber) {
    auto once = Streams::Return(7).Share();
    auto sa = a.Attach(once);
    // The first connection began and ended inside the attach above, so this one connects afresh
    // and gets its own 7 and completion.
    auto sb = b.Attach(once);
    EXPECT_EQ(a.values, std::vector<int>{7});
    EXPECT_EQ(b.values, std::vector<int>{7});
    EXPECT_EQ(a.completions + b.completions, 2);
}

}  // namespace

/*
 * Checks the basic contract of a stream: each subscription runs the subscribe function anew,
 * receives values up to a single end, and lets go of its upstream when it ends or is disposed.
 * Operators on plain integers run through a table of cases that one parameterised test feeds to a
 * hand-driven source. Questions the table cannot answer, such as the kind of error, a changed
 * value type or state per subscription, have tests of their own. Delivery happens inside the call
 * that sends, so results are checked straight after it without any waiting.
 */
#include "platform/rx/Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/rx/EmptyStreamError.h"
#include "platform/rx/EventStream.h"
#include "platform/rx/RxTestUtil.h"
#include "platform/rx/Signal.h"

namespace {

using platform::EmptyStreamError;
using platform::EventStream;
using platform::Observer;
using platform::Signal;
using platform::Stream;
using platform::Subscription;
using rxtest::ManualSource;
using rxtest::Recorder;

// A stream that misbehaves: values and a second end after its first end.
Stream<int> Unruly(int* disposed) {
    // Everything is sent while the subscribe function is still running, so the handle that counts
    // disposals is returned only after the stream has ended.
    return Stream<int>([disposed](const Observer<int>& down) {
        down.OnNext(1);
        down.OnCompleted();
        down.OnNext(2);
        down.OnError(std::make_exception_ptr(std::runtime_error("late")));
        down.OnCompleted();
        return Subscription([disposed] { ++*disposed; });
    });
}

// Of the five calls the source makes, only the first two may get through: the value 1 and the
// first completion.
TEST(StreamTest, NothingReachesASubscriberAfterTheEnd) {
    int disposed = 0;
    Recorder<int> seen;
    auto sub = seen.Attach(Unruly(&disposed));
    EXPECT_EQ(seen.values, std::vector<int>{1});
    EXPECT_EQ(seen.completions, 1);
    EXPECT_EQ(seen.errors, 0);
    // The upstream handle arrived after the end and was disposed at once.
    EXPECT_EQ(disposed, 1);
}

TEST(StreamTest, DisposingStopsDeliveryAndEndsTheUpstream) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream());
    source.Next(1);
    sub.Dispose();
    // The source may go on sending after Dispose, but nothing arrives. The completion is lost as
    // well, so disposing leaves the recorder without any end.
    source.Next(2);
    source.Complete();
    EXPECT_EQ(seen.values, std::vector<int>{1});
    EXPECT_FALSE(seen.Ended());
    EXPECT_EQ(source.Disposed(), 1);
}

TEST(StreamTest, TheEndDisposesTheUpstream) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream());
    source.Error("broken");
    EXPECT_EQ(seen.ErrorMessage(), "broken");
    // The handle is still held here, so it is the error that released the source and not the
    // destruction of sub.
    EXPECT_EQ(source.Active(), 0);
}

TEST(StreamTest, AThrowingSubscribeFunctionBecomesTheError) {
    // The explicit return type is needed because a lambda that only throws would be deduced as
    // void and would not fit a subscribe function.
    Stream<int> failing(
        [](const Observer<int>&) -> Subscription { throw std::runtime_error("cannot start"); });
    Recorder<int> seen;
    auto sub = seen.Attach(failing);
    EXPECT_EQ(seen.ErrorMessage(), "cannot start");
}

TEST(StreamTest, AnErrorWithoutAHandlerIsWrittenToStderr) {
    ManualSource<int> source;
    // Only a value handler is given, which leaves the error with no receiver.
    auto sub = source.AsStream().Subscribe([](int) {});
    // Capturing must begin before the error is sent. GetCapturedStderr then ends it and returns
    // the text, which is compared whole, line break included.
    testing::internal::CaptureStderr();
    source.Error("nobody listens");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error: unhandled stream error: nobody listens\n");
}

TEST(StreamTest, EachSubscriptionRunsTheStreamAnew) {
    int starts = 0;
    Stream<int> counted([&starts](const Observer<int>& down) {
        // The counter is shared by all subscriptions and sent as the value, so a second run shows
        // up as 2. There is nothing to undo, hence the empty handle.
        down.OnNext(++starts);
        return Subscription();
    });
    Recorder<int> a, b;
    auto sa = a.Attach(counted);
    auto sb = b.Attach(counted);
    EXPECT_EQ(a.values, std::vector<int>{1});
    EXPECT_EQ(b.values, std::vector<int>{2});
}

// How a stream ends. As a source end, None means that the test sends no end at all, so an expected
// end must come from the operator itself.
enum class End { None, Completed, Error };

// One row of the operator table: inputs are sent in order, then sourceEnd, and the outcome is
// compared with expected and expectedEnd.
struct OperatorCase {
    const char* name;
    // The type is fixed here, so the generic lambdas in the table receive and return Stream<int>.
    // An operator that changes the value type cannot be a row.
    std::function<Stream<int>(Stream<int>)> apply;
    std::vector<int> inputs;
    End sourceEnd;
    std::vector<int> expected;
    End expectedEnd;
    // Whether the operator let go of the source before the source ended.
    bool releasesEarly;
};

// The case's name, not its bytes, in the test log.
void PrintTo(const OperatorCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamOperatorTest : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(StreamOperatorTest, DeliversAndEndsAsItShould) {
    const auto& c = GetParam();
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(c.apply(source.AsStream()));
    // All inputs are sent even if the operator finishes sooner. Take(3) is done after 1, 1, 2, and
    // the remaining 3, 3, 4 must leave no trace.
    for (int v : c.inputs) source.Next(v);
    // This has to be checked before the source ends, because the end releases the source whatever
    // the operator does.
    EXPECT_EQ(source.Active() == 0, c.releasesEarly);
    if (c.sourceEnd == End::Completed) source.Complete();
    if (c.sourceEnd == End::Error) source.Error("source failed");

    EXPECT_EQ(seen.values, c.expected);
    // Comparing with exact counts also catches an end that is delivered twice, or a completion
    // that comes along with an error.
    EXPECT_EQ(seen.completions, c.expectedEnd == End::Completed ? 1 : 0);
    EXPECT_EQ(seen.errors, c.expectedEnd == End::Error ? 1 : 0);
    if (c.expectedEnd != End::None) {
        EXPECT_EQ(source.Active(), 0);
    }
}

// Holds neighbouring repeats and both odd and even numbers. Keeping the odd ones gives 1, 1, 3, 3;
// skipping four leaves 3, 4; taking three gives 1, 1, 2.
const std::vector<int> INPUTS = {1, 1, 2, 3, 3, 4};

// DistinctUntilChanged compares only with the value just before, so in 1, 1, 2, 1, 3, 3 the later
// 1 passes again. TakeZero counts as an early release because no source subscription is active,
// while FirstOfNothing holds its source until that completes. The last lambda turns each case's
// name into part of the test name, so names must be unique and made of characters that GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(
    Operators, StreamOperatorTest,
    ::testing::Values(OperatorCase{"Where",
                                   [](auto s) { return s.Where([](int v) { return v % 2 == 1; }); },
                                   INPUTS,
                                   End::Completed,
                                   {1, 1, 3, 3},
                                   End::Completed,
                                   false},
                      OperatorCase{"WherePassesTheError",
                                   [](auto s) { return s.Where([](int) { return true; }); },
                                   {1},
                                   End::Error,
                                   {1},
                                   End::Error,
                                   false},
                      OperatorCase{"Select",
                                   [](auto s) { return s.Select([](int v) { return v * 10; }); },
                                   {1, 2},
                                   End::Completed,
                                   {10, 20},
                                   End::Completed,
                                   false},
                      OperatorCase{"DistinctUntilChanged",
                                   [](auto s) { return s.DistinctUntilChanged(); },
                                   {1, 1, 2, 1, 3, 3},
                                   End::Completed,
                                   {1, 2, 1, 3},
                                   End::Completed,
                                   false},
                      OperatorCase{"Skip",
                                   [](auto s) { return s.Skip(4); },
                                   INPUTS,
                                   End::Completed,
                                   {3, 4},
                                   End::Completed,
                                   false},
                      OperatorCase{"SkipMoreThanThereAre",
                                   [](auto s) { return s.Skip(10); },
                                   INPUTS,
                                   End::Error,
                                   {},
                                   End::Error,
                                   false},
                      OperatorCase{"Take",
                                   [](auto s) { return s.Take(3); },
                                   INPUTS,
                                   End::None,
                                   {1, 1, 2},
                                   End::Completed,
                                   true},
                      OperatorCase{"TakeZero",
                                   [](auto s) { return s.Take(0); },
                                   INPUTS,
                                   End::None,
                                   {},
                                   End::Completed,
                                   true},
                      OperatorCase{"TakeMoreThanThereAre",
                                   [](auto s) { return s.Take(10); },
                                   {1, 2},
                                   End::Completed,
                                   {1, 2},
                                   End::Completed,
                                   false},
                      OperatorCase{"First",
                                   [](auto s) { return s.First(); },
                                   INPUTS,
                                   End::None,
                                   {1},
                                   End::Completed,
                                   true},
                      OperatorCase{"FirstOfNothing",
                                   [](auto s) { return s.First(); },
                                   {},
                                   End::Completed,
                                   {},
                                   End::Error,
                                   false},
                      OperatorCase{"StartWith",
                                   [](auto s) {
                                       // Both values go out ahead of the source's own, giving 7,
                                       // 8, 1. In the case after this one, the value put in front
                                       // counts towards Take(2): 7 and 1 fill it, and the 2 is not
                                       // delivered.
                                       return s.StartWith({7, 8});
                                   },
                                   {1},
                                   End::Completed,
                                   {7, 8, 1},
                                   End::Completed,
                                   false},
                      OperatorCase{"StartWithThenTake",
                                   [](auto s) { return s.StartWith(7).Take(2); },
                                   {1, 2},
                                   End::None,
                                   {7, 1},
                                   End::Completed,
                                   true}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(StreamTest, TakeZeroNeverStartsTheSource) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().Take(0));
    EXPECT_EQ(seen.completions, 1);
    // The table sees only that no subscription is active, which would also hold for one that was
    // opened and closed. This count shows that none was ever made.
    EXPECT_EQ(source.Subscribed(), 0);
}

TEST(StreamTest, FirstOfAnEmptyStreamIsAnEmptyStreamError) {
    ManualSource<int> source;
    Recorder<int> seen;
    auto sub = seen.Attach(source.AsStream().First());
    source.Complete();
    // The table merely counts errors; here the type matters, since callers can tell an empty
    // stream from a failed one by it.
    EXPECT_TRUE(seen.ErrorIs<EmptyStreamError>());
}

TEST(StreamTest, AThrowingOperatorFunctionEndsTheStreamWithItsError) {
    // Each name is also the message its function throws, so the loop can compare the error text
    // with the name.
    const std::vector<std::pair<const char*, std::function<Stream<int>(Stream<int>)>>> cases = {
        {"Where",
         [](auto s) {
             return s.Where([](int v) -> bool {
                 if (v == 2) throw std::runtime_error("Where");
                 return true;
             });
         }},
        {"Select",
         [](auto s) {
             return s.Select([](int v) {
                 if (v == 2) throw std::runtime_error("Select");
                 return v;
             });
         }},
    };
    // Every case gets a fresh source and recorder, and the trace names the operator if a check
    // fails.
    for (const auto& [name, apply] : cases) {
        SCOPED_TRACE(name);
        ManualSource<int> source;
        Recorder<int> seen;
        auto sub = seen.Attach(apply(source.AsStream()));
        source.Next(1);
        source.Next(2);
        // The function would accept a 3, so its absence shows that the throw at 2 ended the stream
        // instead of skipping one value.
        source.Next(3);
        EXPECT_EQ(seen.values, std::vector<int>{1});
        EXPECT_EQ(seen.ErrorMessage(), name);
        EXPECT_EQ(source.Active(), 0);
    }
}

TEST(StreamTest, SelectChangesTheType) {
    ManualSource<int> source;
    Recorder<std::string> seen;
    // The function returns a string, so the resulting stream carries strings and needs a recorder
    // of that type.
    auto sub = seen.Attach(source.AsStream().Select([](int v) { return std::to_string(v) + "!"; }));
    source.Next(5);
    EXPECT_EQ(seen.values, std::vector<std::string>{"5!"});
}

TEST(StreamTest, PairwiseGivesPreviousAndCurrent) {
    ManualSource<int> source;
    Recorder<std::pair<int, int>> seen;
    auto sub = seen.Attach(source.AsStream().Pairwise());
    // Three values make two pairs: the 1 has no predecessor and yields nothing, the 2 yields (1,
    // 2) and the 4 yields (2, 4).
    for (int v : {1, 2, 4}) source.Next(v);
    source.Complete();
    EXPECT_EQ(seen.values, (std::vector<std::pair<int, int>>{{1, 2}, {2, 4}}));
    EXPECT_EQ(seen.completions, 1);
}

TEST(StreamTest, OperatorsKeepStatePerSubscription) {
    EventStream<int> events;
    // Both recorders subscribe to this one chain, at different times. The first skips 1, takes 2,
    // drops the repeated 2 and takes 3. The second joins late, so the repeated 2 is the first
    // value it sees and is skipped, which leaves it with 3.
    auto distinct = events.AsStream().DistinctUntilChanged().Skip(1);
    Recorder<int> a, b;
    auto sa = a.Attach(distinct);
    events.Publish(1);
    events.Publish(2);
    auto sb = b.Attach(distinct);
    events.Publish(2);
    events.Publish(3);
    EXPECT_EQ(a.values, (std::vector<int>{2, 3}));
    EXPECT_EQ(b.values, std::vector<int>{3});
}

TEST(StreamTest, SignalStreamsTakeHandlersWithoutArguments) {
    EventStream<Signal> clicked;
    int clicks = 0;
    // For a stream of Signal the handler may leave out the parameter, just as Publish is called
    // without an argument below.
    auto sub = clicked.AsStream().Subscribe([&] { ++clicks; });
    clicked.Publish();
    EXPECT_EQ(clicks, 1);
}

}  // namespace

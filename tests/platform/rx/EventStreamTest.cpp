/*
 * Pins down who receives an event when subscribers come, go, publish or throw while a publish is
 * running. Most tests record calls in a vector and compare the exact sequence, because order is
 * part of the contract. Callbacks run inside Publish on the publishing thread, which is why nested
 * publishes and exceptions show up directly in the caller. The last test runs publishers and
 * short-lived subscribers on separate threads and checks only totals, since the interleaving
 * varies.
 */
#include "platform/rx/EventStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rx/RxTestUtil.h"
#include "platform/rx/Signal.h"

namespace {

using platform::EventStream;
using platform::Signal;
using platform::Subscription;

TEST(EventStreamTest, SubscribersRunInSubscriptionOrderAndOnlyForLaterEvents) {
    EventStream<int> events;
    std::vector<std::string> calls;
    // Published with nobody listening; the missing "a0" below shows that events are not replayed
    // to later subscribers.
    events.Publish(0);
    auto a = events.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    auto b = events.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    events.Publish(1);
    auto c = events.Subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    events.Publish(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2", "c2"}));
}

TEST(EventStreamTest, OneSubscribedDuringAPublishGetsOnlyTheNextEvent) {
    EventStream<int> events;
    std::vector<int> late;
    std::optional<Subscription> lateSub;
    auto first = events.Subscribe([&](int) {
        // The check on lateSub keeps the second event from subscribing again, which would replace
        // the subscription under test.
        if (!lateSub) lateSub = events.Subscribe([&](int v) { late.push_back(v); });
    });
    events.Publish(1);
    events.Publish(2);
    EXPECT_EQ(late, std::vector<int>{2});
}

TEST(EventStreamTest, OneDisposedDuringAPublishIsNotCalledAfterwards) {
    EventStream<int> events;
    std::vector<std::string> calls;
    // Both handles are declared before the callbacks that capture them by reference, as the
    // callbacks dispose them from inside a publish.
    Subscription second;
    Subscription self;
    self = events.Subscribe([&](int v) {
        calls.push_back("self" + std::to_string(v));
        self.Dispose();
    });
    auto first = events.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        second.Dispose();
    });
    // Subscribed last, so during event 1 the callback of first disposes it before its turn comes
    // and "second1" is never recorded.
    second = events.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });
    events.Publish(1);
    events.Publish(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "first1", "first2"}));
    EXPECT_EQ(events.SubscriberCount(), 1u);
}

TEST(EventStreamTest, ANestedPublishReachesEveryoneBeforeTheOuterOneGoesOn) {
    EventStream<int> events;
    std::vector<std::string> calls;
    auto a = events.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        // The inner publish runs to its end inside a's callback, so b sees 2 before 1. The test on
        // v stops the recursion after one level.
        if (v == 1) events.Publish(2);
    });
    auto b = events.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    events.Publish(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2", "b2", "b1"}));
}

TEST(EventStreamTest, SignalSubscribersMayIgnoreThePayload) {
    EventStream<Signal> clicked;
    int clicks = 0;
    auto a = clicked.Subscribe([&] { ++clicks; });
    auto b = clicked.Subscribe([&](const Signal&) { ++clicks; });
    clicked.Publish();
    EXPECT_EQ(clicks, 2);
}

TEST(EventStreamTest, ASubscriptionMayOutliveItsStream) {
    Subscription sub;
    {
        EventStream<int> events;
        sub = events.Subscribe([](int) {});
        EXPECT_EQ(events.SubscriberCount(), 1u);
    }
    // The stream is already destroyed here, so disposing must not reach into it.
    sub.Dispose();
}

TEST(EventStreamTest, ClearDropsEverySubscriberAndLeavesTheirHandlesHarmless) {
    EventStream<int> events;
    int calls = 0;
    auto a = events.Subscribe([&](int) { ++calls; });
    events.Clear();
    events.Publish(1);
    // This handle was already cut off by Clear; disposing it must neither fail nor disturb the
    // stream for the subscriber added next.
    a.Dispose();
    auto b = events.Subscribe([&](int) { ++calls; });
    events.Publish(2);
    EXPECT_EQ(calls, 1);
}

TEST(EventStreamTest, AThrowingSubscriberEndsThatPublishAtThePublisher) {
    EventStream<int> events;
    std::vector<int> after;
    auto a = events.Subscribe([](int v) {
        if (v == 1) throw std::runtime_error("bad");
    });
    auto b = events.Subscribe([&](int v) { after.push_back(v); });
    // The exception leaves through Publish, so b, which comes after a, misses event 1. The stream
    // stays usable and b still receives event 2.
    EXPECT_THROW(events.Publish(1), std::runtime_error);
    events.Publish(2);
    EXPECT_EQ(after, std::vector<int>{2});
}

TEST(EventStreamTest, AsStreamListensUntilDisposed) {
    EventStream<int> events;
    rxtest::Recorder<int> seen;
    auto sub = seen.Attach(events.AsStream());
    events.Publish(1);
    sub.Dispose();
    events.Publish(2);
    EXPECT_EQ(seen.values, std::vector<int>{1});
    // Disposing the stream's subscription must also remove the one it made on the EventStream, and
    // it does not count as a completion.
    EXPECT_EQ(events.SubscriberCount(), 0u);
    EXPECT_FALSE(seen.Ended());
}

TEST(EventStreamTest, AsStreamOfAStreamThatIsGoneReceivesNothing) {
    auto events = std::make_unique<EventStream<int>>();
    auto stream = events->AsStream();
    // The stream handle outlives its source, and subscribing to it later yields neither values nor
    // an ending.
    events.reset();
    rxtest::Recorder<int> seen;
    auto sub = seen.Attach(stream);
    EXPECT_TRUE(seen.values.empty());
    EXPECT_FALSE(seen.Ended());
}

// Publishers on several threads while others keep subscribing and disposing:
// a subscriber present throughout sees every event exactly once.
TEST(EventStreamThreaded, PublishWhileSubscribingAndDisposingElsewhere) {
    constexpr int PUBLISHERS = 4;
    constexpr int EVENTS = 2000;
    EventStream<int> events;
    std::atomic<int> steady{0};
    std::atomic<int> transient{0};
    // Subscribed before the threads start, so this callback is present for the whole run and its
    // count can be exact.
    auto keep = events.Subscribe([&](int) { steady.fetch_add(1); });
    std::atomic<bool> stop{false};

    std::vector<std::thread> churners;
    for (int c = 0; c < 2; ++c) {
        churners.emplace_back([&] {
            while (!stop.load()) {
                auto s = events.Subscribe([&](int) { transient.fetch_add(1); });
                // Disposed right after subscribing, to keep the subscriber list changing while
                // other threads walk it. How often the callback runs depends on timing, so
                // transient is not checked.
                s.Dispose();
            }
        });
    }
    std::vector<std::thread> publishers;
    for (int p = 0; p < PUBLISHERS; ++p) {
        publishers.emplace_back([&] {
            for (int i = 0; i < EVENTS; ++i) events.Publish(i);
        });
    }
    // Publishers are joined first so that the churn lasts as long as they publish. The flag must
    // be set before joining the churners, which would otherwise loop forever.
    for (auto& t : publishers) t.join();
    stop.store(true);
    for (auto& t : churners) t.join();

    EXPECT_EQ(steady.load(), PUBLISHERS * EVENTS);
    EXPECT_EQ(events.SubscriberCount(), 1u);
}

}  // namespace

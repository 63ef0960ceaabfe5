// The single-producer single-consumer ring that carries commands to the
// audio thread: its bounds, its order across the wrap, and two threads.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/audio/SpscQueue.h"

namespace {

using platform::SpscQueue;

TEST(SpscQueue, RefusesWhenFullAndWhenEmpty) {
    // All four places can be used; none is kept free to tell a full ring from an empty one.
    SpscQueue<int, 4> queue;
    int out = -1;
    EXPECT_FALSE(queue.TryPop(out));
    EXPECT_EQ(out, -1) << "a failed pop leaves its target alone";
    EXPECT_TRUE(queue.Empty());

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.TryPush(i)) << i;
    EXPECT_FALSE(queue.TryPush(99)) << "a full queue refuses";
    EXPECT_EQ(queue.Size(), 4u);

    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(queue.TryPop(out));
        EXPECT_EQ(out, i);
    }
    EXPECT_FALSE(queue.TryPop(out)) << "the refused item was never stored";
    EXPECT_TRUE(queue.TryPush(5)) << "room again once emptied";
}

TEST(SpscQueue, KeepsOrderAcrossTheWrapAround) {
    SpscQueue<int, 4> queue;
    int next = 0;
    int expected = 0;
    // Uneven batches so the counters cross the end of the array at every offset.
    const int batches[] = {3, 1, 4, 2, 3, 4, 1, 3, 2, 4};
    // The batches start at offsets 0, 3, 0, 0, 2, 1, 1, 2, 1 and 3 in the array. Their 27 items go
    // round it more than six times.
    for (int batch : batches) {
        for (int i = 0; i < batch; ++i) ASSERT_TRUE(queue.TryPush(next++));
        EXPECT_EQ(queue.Size(), static_cast<std::size_t>(batch));
        int out = 0;
        while (queue.TryPop(out)) EXPECT_EQ(out, expected++);
    }
    EXPECT_EQ(expected, next);
}

// check is computed from seq, so an item read while only half written shows up as a pair that does
// not fit.
struct Item {
    std::uint64_t seq;
    std::uint64_t check;
};

TEST(SpscQueueThreaded, ConsumerSeesEveryItemOnceInOrder) {
    constexpr std::uint64_t COUNT = 200000;
    SpscQueue<Item, 64> queue;
    std::thread producer([&] {
        // i moves on only after a successful push, so a full queue delays an item but never skips
        // it.
        for (std::uint64_t i = 0; i < COUNT;) {
            if (queue.TryPush({i, i * 2654435761u + 7})) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::uint64_t expected = 0;
    std::uint64_t torn = 0;
    while (expected < COUNT) {
        Item item{};
        if (!queue.TryPop(item)) {
            std::this_thread::yield();
            continue;
        }
        // The ring is reused over 3000 times for these items, and a lost, repeated or reordered
        // one breaks the count here.
        ASSERT_EQ(item.seq, expected);
        if (item.check != item.seq * 2654435761u + 7) ++torn;
        ++expected;
    }
    // Once the producer has finished, nothing can be pushed any more, so the queue must stay
    // empty.
    producer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_TRUE(queue.Empty());
}

}  // namespace

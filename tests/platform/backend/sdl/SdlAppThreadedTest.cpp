#include <gtest/gtest.h>

#include <chrono>

#include "support/TouchToVoice.h"

namespace {

// Touches at random moments, pushed from a thread of their own while the
// window waits for its next frame or draws one: each note's request must
// reach the mixer before the buffer after the next one begins (at most one
// buffer boundary between the touch and the request), not a frame on; a
// main thread kept from a processor by a loaded machine is given the
// buffers it waited.
TEST(SdlAppThreaded, EveryTouchReachesTheMixerWithinTheNextBuffer) {
    constexpr int TOUCHES = 40;
    const touchtest::Result run = touchtest::Run(TOUCHES, std::chrono::milliseconds(25), 7u);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.complete) << "a touch never reached the mixer";
    ASSERT_EQ(run.callbacksLate.size(), static_cast<std::size_t>(TOUCHES));
    for (std::size_t i = 0; i < run.callbacksLate.size(); ++i)
        EXPECT_LE(run.callbacksLate[i], 2 + run.starvedBuffers[i]) << "touch " << i;
}

}  // namespace

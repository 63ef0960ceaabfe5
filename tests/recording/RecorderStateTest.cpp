/*
 * Starts the recorder from a given state, runs one static operation and checks the state it ends
 * in, then checks which changes a subscriber hears of. The state is static and outlives a test, so
 * the fixture puts it back to Idle after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "recording/Recorder.h"

namespace {

using recording::Recorder;
using State = Recorder::State;

class RecorderStateTest : public ::testing::Test {
  protected:
    void TearDown() override { Recorder::state.Set(State::Idle); }
};

TEST_F(RecorderStateTest, OperationsFollowTheTable) {
    struct Case {
        State from;
        void (*op)();
        State to;
    };
    const Case cases[] = {
        {State::Idle, Recorder::RecButton, State::Rec},
        {State::ShareReady, Recorder::RecButton, State::Rec},
        {State::Rec, Recorder::RecButton, State::Convert},
        {State::Convert, Recorder::RecButton, State::Convert},
        {State::Rec, Recorder::Cancel, State::Idle},
        {State::Convert, Recorder::Cancel, State::Idle},
        {State::ShareReady, Recorder::Cancel, State::ShareReady},
        {State::Idle, Recorder::Cancel, State::Idle},
        {State::Rec, Recorder::Clear, State::Idle},
        {State::Convert, Recorder::Clear, State::Idle},
        {State::ShareReady, Recorder::Clear, State::Idle},
    };
    for (const Case& c : cases) {
        Recorder::state.Set(c.from);
        // The state was set outright just before, so a row does not depend on where the row above
        // it ended.
        c.op();
        EXPECT_EQ(Recorder::state.Value(), c.to) << "from " << static_cast<int>(c.from);
    }
}

TEST_F(RecorderStateTest, PublishesOnlyChanges) {
    std::vector<State> seen;
    // Subscribing delivers the current value at once, so the expected list opens with Idle
    // although Clear publishes nothing.
    auto sub = Recorder::state.Subscribe([&](State s) { seen.push_back(s); });
    Recorder::Clear();      // Idle already: nothing
    Recorder::RecButton();  // Rec
    Recorder::RecButton();  // Convert
    Recorder::RecButton();  // still Convert: nothing
    EXPECT_EQ(seen, (std::vector<State>{State::Idle, State::Rec, State::Convert}));
}

}  // namespace

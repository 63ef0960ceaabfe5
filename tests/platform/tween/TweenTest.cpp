/*
 * Checks the life of a single tween: delay, start, loops, completion and kill, the callbacks along
 * the way, and how it takes odd durations, odd frame times and calls made after its end. Tweens
 * over the fixture's float go through accessors that count reads and writes, so a test can tell
 * whether the tween touched the value at all, not only what it left there. Record notes each
 * callback in the log, and Events reads that back without the entries that depend on the number of
 * frames.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/scene/Time.h"
#include "platform/tween/TweenFixture.h"
#include "platform/tween/TweenManager.h"

namespace {

using platform::Color;
using platform::Ease;
using platform::LoopType;
using platform::Time;
using platform::Tween;
using platform::TweenManager;
using platform::TweenPtr;
using platform::Vec2;
using platform::Vec3;

// One float property with a count of reads and writes.
class TweenTest : public testutil::TweenFixture {
  protected:
    TweenPtr Linear(float end, float duration) {
        return Tween::To(Getter(), Setter(), end, duration)->SetEase(Ease::Linear);
    }
    // The accessors capture the fixture and not a copy of the value, so a change made by the test
    // between frames is what the tween reads when it starts.
    platform::TweenGetter<float> Getter() {
        return [this] {
            ++reads;
            return value;
        };
    }
    platform::TweenSetter<float> Setter() {
        return [this](float v) {
            ++writes;
            value = v;
        };
    }
    // The log without the per-frame "update" entries.
    std::vector<std::string> Events() const {
        // Update entries grow with the number of frames, so without them one expected list fits
        // any frame length.
        std::vector<std::string> events;
        for (const auto& e : log) {
            if (e != "update") events.push_back(e);
        }
        return events;
    }
    void Record(const TweenPtr& tween) {
        tween->OnStart(Note("start"))
            ->OnUpdate(Note("update"))
            ->OnStepComplete(Note("step"))
            ->OnComplete(Note("complete"))
            ->OnKill(Note("kill"));
    }

    float value = 0.0f;
    int reads = 0;
    int writes = 0;
};

using Strings = std::vector<std::string>;

TEST_F(TweenTest, ReadsTheStartValueWhenTheDelayEndsAndCarriesTheLeftover) {
    value = 10.0f;
    Linear(20.0f, 1.0f)->SetDelay(0.5f);
    Frame(0.25f);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(writes, 0);
    value = 12.0f;  // moved by someone else before the tween starts
    Frame(0.5f);    // 0.25 s past the delay
    EXPECT_EQ(reads, 1);
    // A quarter of the way from 12 to 20 is 14. A start read at creation would be 10 and give
    // 12.5.
    EXPECT_FLOAT_EQ(value, 14.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 18.0f);
    Frame(0.25f);
    EXPECT_EQ(value, 20.0f);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, AStartWithoutDelayHappensAtTheFirstUpdateEvenOfZeroTime) {
    value = 3.0f;
    Linear(5.0f, 1.0f);
    value = 4.0f;
    // A frame of no time still starts the tween. It reads 4, the value set after creation, and
    // stays there, so half a second later it is at 4.5.
    Frame(0.0f);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(value, 4.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 4.5f);
}

TEST_F(TweenTest, EveryValueKindInterpolatesAndEndsExactly) {
    Vec2 v2{0.0f, 10.0f};
    Vec3 v3{1.0f, 2.0f, 3.0f};
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    const Vec2 end2{10.0f, 0.0f};
    const Vec3 end3{3.0f, -2.0f, 0.1f};
    const Color endColor{1.0f, 0.5f, 0.25f, 0.0f};
    Tween::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, end2, 1.0f)->SetEase(Ease::Linear);
    Tween::To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, end3, 1.0f)->SetEase(Ease::Linear);
    Tween::To([&] { return color; }, [&](Color c) { color = c; }, endColor, 1.0f)
        ->SetEase(Ease::Linear);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(v2.x, 5.0f);
    EXPECT_FLOAT_EQ(v2.y, 5.0f);
    EXPECT_FLOAT_EQ(v3.x, 2.0f);
    EXPECT_FLOAT_EQ(v3.y, 0.0f);
    EXPECT_FLOAT_EQ(v3.z, 1.55f);
    EXPECT_FLOAT_EQ(color.g, 0.25f);
    EXPECT_FLOAT_EQ(color.a, 0.5f);
    // Odd frame lengths that do not add up to the duration exactly.
    for (int i = 0; i < 7; ++i) Frame(0.0731f);
    // The seven frames add about 0.51 s, which overshoots the 1 s duration. The exact comparison
    // needs the last write to be the end value itself, since an interpolated 0.1f could be off in
    // its last bit.
    EXPECT_EQ(v2, end2);
    EXPECT_EQ(v3, end3);
    EXPECT_EQ(color, endColor);
}

TEST_F(TweenTest, ByAddsTheChangeToTheStartValue) {
    value = 7.0f;
    Tween::By(Getter(), Setter(), -2.0f, 1.0f)->SetEase(Ease::Linear);
    Vec3 position{1.0f, 1.0f, 1.0f};
    Tween::By([&] { return position; }, [&](Vec3 v) { position = v; }, Vec3{0.0f, 90.0f, 0.0f},
              1.0f)
        ->SetDelay(0.5f);
    // The change is added to the value found when the delay ends, so y ends at 2 + 90 = 92. Had
    // the sum been made at creation, it would be 91.
    position = {2.0f, 2.0f, 2.0f};
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 6.0f);
    Frames(3, 0.5f);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(position, (Vec3{2.0f, 92.0f, 2.0f}));
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at;  // seconds played
    float expected;
};

// A 0 -> 10 linear tween of 1 s per loop.
constexpr LoopCase LOOP_CASES[] = {
    {"restart, first loop", 3, LoopType::Restart, 0.25f, 2.5f},
    {"restart, second loop", 3, LoopType::Restart, 1.25f, 2.5f},
    {"restart, third loop", 3, LoopType::Restart, 2.75f, 7.5f},
    {"restart, end", 3, LoopType::Restart, 3.5f, 10.0f},
    {"yoyo, forward", 2, LoopType::Yoyo, 0.75f, 7.5f},
    {"yoyo, backward", 2, LoopType::Yoyo, 1.25f, 7.5f},
    {"yoyo, backward late", 2, LoopType::Yoyo, 1.75f, 2.5f},
    {"yoyo, even count ends at the start", 2, LoopType::Yoyo, 5.0f, 0.0f},
    {"yoyo, odd count ends at the end", 3, LoopType::Yoyo, 5.0f, 10.0f},
    {"incremental, second loop", 2, LoopType::Incremental, 1.5f, 15.0f},
    {"incremental, end", 2, LoopType::Incremental, 5.0f, 20.0f},
    {"endless restart", -1, LoopType::Restart, 100.25f, 2.5f},
    {"endless yoyo", -1, LoopType::Yoyo, 101.25f, 7.5f},
    {"zero loops count as one", 0, LoopType::Restart, 1.5f, 10.0f},
};

TEST_F(TweenTest, LoopsInSmallStepsAndInOneJump) {
    for (const LoopCase& c : LOOP_CASES) {
        // A single frame may cross many loop ends, 100 of them in the endless restart case, and
        // must land on the same value as small steps do.
        for (bool oneJump : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oneJump ? ", one jump" : ", small steps"));
            TweenManager::ResetRunState();
            value = 0.0f;
            Linear(10.0f, 1.0f)->SetLoops(c.loops, c.type);
            if (oneJump) {
                Frame(c.at);
            } else {
                const int steps = static_cast<int>(c.at / 0.125f);
                Frames(steps, 0.125f);
                // Supplies whatever the cast to whole steps cut off. For the times now in the
                // table that is 0 s, as in 1.25 / 0.125 = 10 steps.
                Frame(c.at - static_cast<float>(steps) * 0.125f);
            }
            EXPECT_NEAR(value, c.expected, 1e-4f);
        }
    }
}

TEST_F(TweenTest, CallbacksOfACompleteRunInOrderOnce) {
    auto tween = Linear(1.0f, 1.0f)->SetLoops(3);
    Record(tween);
    // 13 frames make 3.25 s, one more than the three loops need, which would show a callback that
    // runs twice.
    Frames(13, 0.25f);
    EXPECT_EQ(Events(), (Strings{"start", "step", "step", "step", "complete", "kill"}));
    // The last update shows the end value before the complete callback.
    ASSERT_GE(log.size(), 4u);
    // The last four entries are update, step, complete and kill, so the update sits fourth from
    // the end.
    EXPECT_EQ(log[log.size() - 4], "update");
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_TRUE(tween->IsComplete());
}

TEST_F(TweenTest, KillStopsWhereItStands) {
    auto tween = Linear(10.0f, 1.0f);
    Record(tween);
    Frame(0.5f);
    tween->Kill();
    EXPECT_EQ(Events(), (Strings{"start", "kill"}));
    EXPECT_FLOAT_EQ(value, 5.0f);
    // Counting writes shows more than comparing the value, since a tween that kept writing 5 would
    // pass that check.
    const int writesAtKill = writes;
    Frames(4, 0.25f);
    EXPECT_EQ(writes, writesAtKill);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteAndCompleteJumpToTheEnd) {
    struct Case {
        const char* name;
        float delay;
        float playedBefore;
        bool viaKill;
        Strings events;
    };
    // Whether the tween is running, delayed or not yet updated, the events are the same: the start
    // callback still runs, and before the completion.
    const Case cases[] = {
        {"Complete while running", 0.0f, 0.5f, false, {"start", "complete", "kill"}},
        {"Kill(true) while running", 0.0f, 0.5f, true, {"start", "complete", "kill"}},
        {"Complete during the delay", 2.0f, 0.5f, false, {"start", "complete", "kill"}},
        {"Kill(true) before any update", 0.0f, 0.0f, true, {"start", "complete", "kill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager::ResetRunState();
        log.clear();
        value = 4.0f;
        reads = 0;
        auto tween = Linear(10.0f, 1.0f)->SetDelay(c.delay)->SetLoops(2, LoopType::Incremental);
        tween->OnStart(Note("start"))->OnComplete(Note("complete"))->OnKill(Note("kill"));
        // A frame of zero would already start the tween, so the last case has to skip the call.
        if (c.playedBefore > 0.0f) Frame(c.playedBefore);
        if (c.viaKill) {
            tween->Kill(true);
        } else {
            tween->Complete();
        }
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(reads, 1);  // the start value is read even when skipped over
        // The first loop goes from 4 to 10, and the second adds the same 6 again, which gives 16.
        EXPECT_FLOAT_EQ(value, 16.0f);
        // Ending a tween a second time, either way, must add nothing to the log.
        tween->Complete();
        tween->Kill(true);
        EXPECT_EQ(log, c.events);
    }
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    auto restart = Linear(10.0f, 1.0f)->SetLoops(-1);
    float back = 0.0f;
    auto yoyo = Tween::To([&] { return back; }, [&](float v) { back = v; }, 10.0f, 1.0f)
                    ->SetLoops(-1, LoopType::Yoyo);
    // Counted from 0, loop 5 is odd, so the yoyo tween is on its way back and ends at its start,
    // 0, while the restart one ends at 10. The yoyo tween sets no linear ease, which doesn't
    // matter because only its end is checked.
    Frame(5.5f);  // restart in loop 5, yoyo in loop 5 (backwards)
    restart->Complete();
    yoyo->Complete();
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(back, 0.0f);
    EXPECT_FALSE(restart->IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    Tween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear);
    Tween::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear)
        ->SetUnscaled();
    // The scale has to be set before Advance, which works out both deltas from it. Here the scaled
    // one is 0 and the other 0.5.
    Time::timeScale = 0.0f;
    Time::Advance(0.5f);
    TweenManager::Update(Time::deltaTime, Time::unscaledDeltaTime);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);

    Time::timeScale = 2.0f;
    Time::Advance(0.25f);
    TweenManager::Update(Time::deltaTime, Time::unscaledDeltaTime);
    // Twice 0.25 s moves the scaled tween from 0 to 0.5, while the unscaled one goes from 0.5 to
    // 0.75.
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

TEST_F(TweenTest, PausedTweensWaitAndPlayOn) {
    auto tween = Linear(10.0f, 1.0f)->Pause();
    Frame(0.5f);
    // A paused tween isn't started either, so its start value stays unread. The 0.5 s spent paused
    // is not made up later: 0.25 s of play gives 2.5.
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(tween->IsPlaying());
    tween->Play();
    Frame(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, ZeroOrInvalidDurationEndsAtTheFirstUpdate) {
    for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        TweenManager::ResetRunState();
        log.clear();
        value = 1.0f;
        // Endless loops of no length would never use up a frame's time, so such a tween runs one
        // loop and completes. NaN needs its own row because every ordered comparison with it is
        // false, so a plain test for zero or less misses it.
        auto tween = Linear(3.0f, duration)->SetLoops(-1);
        Record(tween);
        Frame(0.0f);
        EXPECT_EQ(value, 3.0f);
        EXPECT_EQ(Events(), (Strings{"start", "step", "complete", "kill"}));
    }
}

TEST_F(TweenTest, BadFrameDeltasCountAsNoTime) {
    Linear(10.0f, 1.0f);
    Frame(0.25f);
    // Once added to the played time, a NaN would stay in it for good. Each of these leaves the
    // tween at 2.5, and the next good frame carries on to 5.
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Frame(bad);
        EXPECT_FLOAT_EQ(value, 2.5f) << bad;
    }
    Frame(0.25f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, AHandleOutlivesItsTweenSafely) {
    auto tween = Linear(10.0f, 1.0f);
    Frame(1.0f);
    ASSERT_FALSE(tween->IsActive());
    const int writesAtEnd = writes;
    bool ran = false;
    // Setters on an ended tween change nothing but still return the handle, so a chain of them
    // works. The checks below find one loop, the linear ease and an empty id, as before these
    // calls.
    tween->OnComplete([&] { ran = true; })->OnKill([&] { ran = true; })->SetLoops(3);
    tween->SetEase(Ease::InBack)->SetDelay(1.0f)->SetId(5)->Play();
    tween->Kill();
    tween->Kill(true);
    tween->Complete();
    Frames(3, 1.0f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(writes, writesAtEnd);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(tween->Loops(), 1);
    EXPECT_EQ(tween->GetEase(), Ease::Linear);
    EXPECT_TRUE(tween->Id().IsEmpty());
    EXPECT_FALSE(tween->IsPlaying());
    // An id set after the end must not make the tween findable again.
    EXPECT_EQ(TweenManager::Kill(5), 0);
}

TEST_F(TweenTest, AFinishedTweenLetsGoOfWhatItsCallbacksHold) {
    // Watches the tween without keeping it alive, so it can show whether the cycle below was
    // broken.
    std::weak_ptr<platform::TweenBase> weakTween;
    auto held = std::make_shared<int>(1);
    {
        auto tween = Linear(1.0f, 0.5f);
        weakTween = tween;
        // The callback keeps its own tween's handle: a cycle until released.
        tween->OnComplete([tween, held] {});
    }
    // One reference is the local and the other is the copy inside the callback, which keeps living
    // after the handle goes out of scope.
    EXPECT_EQ(held.use_count(), 2);
    Frame(1.0f);
    // Ending the tween drops its callbacks, and with them both the copy of held and the handle
    // that kept the tween alive.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(weakTween.expired());
}

TEST_F(TweenTest, EmptyAccessorsKeepTimingAndCallbacks) {
    auto tween = Tween::To(nullptr, Setter(), 5.0f, 1.0f);
    Record(tween);
    auto noSetter = Tween::To(Getter(), nullptr, 5.0f, 1.0f);
    auto shake = Tween::ShakePosition(nullptr, nullptr, 1.0f, Vec3{1.0f, 1.0f, 0.0f});
    Frames(5, 0.25f);
    EXPECT_EQ(Events(), (Strings{"start", "step", "complete", "kill"}));
    // The zero covers both tweens over the float: the one without a getter never calls its setter,
    // and the one without a setter never calls its getter. Both still run their full second.
    EXPECT_EQ(reads + writes, 0);
    EXPECT_FALSE(noSetter->IsActive());
    EXPECT_FALSE(shake->IsActive());
}

}  // namespace

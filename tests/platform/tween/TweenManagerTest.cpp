/*
 * Exercises the tween manager through real tweens over plain floats, with time stepped by hand.
 * Each test makes tweens, runs a few frames, then compares the floats, the callback log and the
 * count of active tweens. Most handles are thrown away at once, so the manager itself has to keep
 * a tween alive until it ends. Its state is static and shared, which is why the fixture resets it
 * around every test and why a test that loops over cases resets it again for each one.
 */
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenFixture.h"
#include "platform/tween/TweenId.h"
#include "platform/tween/TweenSequence.h"

namespace {

using platform::Ease;
using platform::Tween;
using platform::TweenId;
using platform::TweenManager;
using platform::TweenPtr;

using Strings = std::vector<std::string>;

// Linear 0 -> 1 tweens of 1 s over values that the test owns.
class TweenManagerTest : public testutil::TweenFixture {
  protected:
    // The tween holds a reference to the slot, so the slot must outlive it. The end is fixed at 1,
    // while the start is whatever the slot holds when the tween starts.
    TweenPtr Make(float& slot, float duration = 1.0f) {
        return Tween::To([&slot] { return slot; }, [&slot](float v) { slot = v; }, 1.0f, duration)
            ->SetEase(Ease::Linear);
    }
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

// Ids compare by kind first and by value second: an int never equals a string or a pointer,
// whatever it holds. Strings compare by content and by case, whether they come from a literal, a
// std::string or a string_view.
TEST(TweenId, MatchesOnlyTheSameKindAndValue) {
    int object = 0;
    int other = 0;
    const std::string text = "fade";
    struct Case {
        TweenId left;
        TweenId right;
        bool equal;
    };
    const Case cases[] = {
        {TweenId(1), TweenId(1L), true},
        {TweenId(1), TweenId(2), false},
        {TweenId(1), TweenId("1"), false},
        {TweenId("fade"), TweenId(text), true},
        {TweenId("fade"), TweenId(std::string_view("fade")), true},
        {TweenId("fade"), TweenId("Fade"), false},
        {TweenId(&object), TweenId(&object), true},
        {TweenId(&object), TweenId(&other), false},
        {TweenId(&object), TweenId(0), false},
        {TweenId(), TweenId(static_cast<int*>(nullptr)), true},
        {TweenId(), TweenId(static_cast<const char*>(nullptr)), false},  // "" is a string id
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << "case " << i;
    }
    EXPECT_TRUE(TweenId().IsEmpty());
    EXPECT_TRUE(TweenId(static_cast<int*>(nullptr)).IsEmpty());
    // Zero is a real integer id, so only a default id or a null object pointer counts as empty.
    EXPECT_FALSE(TweenId(0).IsEmpty());
}

TEST_F(TweenManagerTest, KillByIdFindsEveryMatchAndOnlyThose) {
    int owner = 0;
    Make(a)->SetId("fade")->OnComplete(Note("a complete"))->OnKill(Note("a kill"));
    Make(b)->SetId("fade")->OnKill(Note("b kill"));
    Make(c)->SetId(7)->OnKill(Note("c kill"));
    auto byOwner = Make(c)->SetId(&owner);
    auto anonymous = Make(c);
    Frame(0.5f);

    // An empty id matches nothing, though one tween here was given no id at all. Otherwise this
    // call would end it.
    EXPECT_EQ(TweenManager::Kill(TweenId()), 0);
    EXPECT_EQ(TweenManager::Kill("7"), 0);
    EXPECT_EQ(TweenManager::Kill("fade"), 2);
    // A plain kill runs the kill callbacks in creation order and skips "a complete".
    EXPECT_EQ(log, (Strings{"a kill", "b kill"}));
    EXPECT_EQ(TweenManager::Kill("fade"), 0);  // already gone
    EXPECT_EQ(TweenManager::Kill(&owner), 1);
    EXPECT_FALSE(byOwner->IsActive());
    EXPECT_TRUE(anonymous->IsActive());
    // Five were made, two went by "fade" and one by owner, which leaves the tween with id 7 and
    // the anonymous one.
    EXPECT_EQ(TweenManager::ActiveCount(), 2);
    EXPECT_FLOAT_EQ(a, 0.5f);  // stopped where they stood
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenManagerTest, KillWithCompleteRunsTheCompletion) {
    int target = 0;
    Make(a)->SetId(3)->OnComplete(Note("a complete"))->OnKill(Note("a kill"));
    Make(b)->SetTarget(&target)->OnComplete(Note("b complete"));
    // After the 0.25 s frame this tween is still inside its 5 s delay. Completing it has to start
    // it first, so "c start" is logged by the kill and not by a frame.
    Make(c)->SetTarget(&target)->SetDelay(5.0f)->OnStart(Note("c start"));
    Frame(0.25f);
    EXPECT_EQ(TweenManager::Kill(3, true), 1);
    // A null target matches nothing, even though the tween with id 3 has no target set.
    EXPECT_EQ(TweenManager::KillTarget(nullptr, true), 0);
    EXPECT_EQ(TweenManager::KillTarget(&target, true), 2);
    EXPECT_EQ(log, (Strings{"a complete", "a kill", "b complete", "c start"}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenManagerTest, KillTargetLeavesOtherTargetsAndKillAllEndsEverything) {
    int first = 0;
    int second = 0;
    Make(a)->SetTarget(&first);
    auto kept = Make(b)->SetTarget(&second);
    auto paused = Make(c)->Pause();
    EXPECT_EQ(TweenManager::ActiveCount(), 3);  // paused ones count
    EXPECT_EQ(TweenManager::KillTarget(&first), 1);
    EXPECT_TRUE(kept->IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 2);
    TweenManager::KillAll();
    EXPECT_FALSE(kept->IsActive());
    EXPECT_FALSE(paused->IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    // b was never advanced before KillAll, so it must still be 0 after a full second.
    Frame(1.0f);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(TweenManagerTest, TweensAdvanceInCreationOrder) {
    Make(a)->OnUpdate(Note("first"));
    Make(b)->OnUpdate(Note("second"));
    Frame(0.1f);
    EXPECT_EQ(log, (Strings{"first", "second"}));
}

TEST_F(TweenManagerTest, ATweenCreatedDuringUpdateStartsAtTheNextOne) {
    TweenPtr created;
    // The new tween is made inside the update that still has 0.25 s left over from a. It gets none
    // of that time and isn't started, so b stays at 0.25 and the log stays empty.
    Make(a, 0.5f)->OnComplete([&] {
        b = 0.25f;
        created = Make(b)->OnStart(Note("created start"));
    });
    Frame(0.75f);  // a completes with 0.25 s to spare
    ASSERT_TRUE(created);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b, 0.25f);
    b = 0.5f;  // the start value is read at the next update
    Frame(0.25f);
    EXPECT_EQ(log, (Strings{"created start"}));
    // Starting from 0.5, a quarter of the way to 1 gives 0.5 + 0.25 * 0.5 = 0.625. Had the start
    // been read at creation, b would be 0.4375.
    EXPECT_FLOAT_EQ(b, 0.625f);
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
}

TEST_F(TweenManagerTest, ATweenKilledDuringUpdateIsNotAdvancedAfterwards) {
    TweenPtr later;
    // The update callback runs after the new value is written, so a already reads 0.5 in the
    // second frame.
    Make(a)->OnUpdate([&] {
        if (a >= 0.5f) TweenManager::Kill("later");
    });
    later = Make(b)->SetId("later")->OnKill(Note("later kill"));
    Frame(0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    Frame(0.25f);  // a reaches 0.5 and kills the later tween before its turn
    EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_EQ(log, (Strings{"later kill"}));
    EXPECT_FALSE(later->IsActive());
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
}

TEST_F(TweenManagerTest, ATweenMayEndItselfFromAnyOfItsCallbacks) {
    struct Case {
        const char* name;
        bool complete;
        int callback;  // 0 start, 1 update, 2 step complete
        Strings events;
        float value;
    };
    // A kill in the start callback leaves 0 because nothing has been written yet. One in the
    // update callback leaves 0.125 / 0.5 = 0.25, the value just written. Completing gives 1 in
    // each case.
    const Case cases[] = {
        {"kill in start", false, 0, {"kill"}, 0.0f},
        {"complete in start", true, 0, {"complete", "kill"}, 1.0f},
        {"kill in update", false, 1, {"kill"}, 0.25f},
        {"complete in update", true, 1, {"complete", "kill"}, 1.0f},
        {"kill in step complete", false, 2, {"kill"}, 1.0f},
        {"complete in step complete", true, 2, {"complete", "kill"}, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TweenManager::ResetRunState();
        log.clear();
        a = 0.0f;
        auto tween = Make(a, 0.5f)->SetLoops(3)->SetId("self");
        auto end = [&k] { TweenManager::Kill("self", k.complete); };
        if (k.callback == 0) tween->OnStart(end);
        if (k.callback == 1) tween->OnUpdate(end);
        if (k.callback == 2) tween->OnStepComplete(end);
        tween->OnComplete(Note("complete"))->OnKill(Note("kill"));
        Frames(k.callback == 2 ? 3 : 1, 0.125f);
        // Three frames reach 0.375 s of a 0.5 s loop, and this one crosses its end with 0.125 s to
        // spare. That leftover must be dropped, or a would show 0.25 of the second loop instead of
        // 1.
        if (k.callback == 2) Frame(0.25f);
        EXPECT_EQ(log, k.events);
        EXPECT_FALSE(tween->IsActive());
        EXPECT_FLOAT_EQ(a, k.value);
        // Two more seconds exceed the 1.5 s of all three loops, so a tween that was still running
        // would add to the log.
        Frames(8, 0.25f);
        EXPECT_EQ(log, k.events);
    }
}

TEST_F(TweenManagerTest, ResetForgetsEverythingWithoutCallbacks) {
    auto tween = Make(a)->OnComplete(Note("complete"))->OnKill(Note("kill"));
    auto sequence = platform::TweenSequence::Create()->Append(Make(b))->OnKill(Note("seq kill"));
    Frame(0.25f);
    // The nested tween goes with its sequence, and the handles kept here report inactive instead
    // of dangling.
    TweenManager::ResetRunState();
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_FALSE(sequence->IsActive());
    Frames(8, 0.25f);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(a, 0.25f);
}

TEST_F(TweenManagerTest, ResetFromACallbackEndsTheUpdateSafely) {
    Make(a)->OnUpdate([&] {
        // The reset comes while the manager is walking its tweens, and the lambda runs on after
        // its own tween was dropped. The walk must end there: b is not advanced, and the tween
        // made next counts as active but starts only at the following update.
        TweenManager::ResetRunState();
        Make(c)->OnStart(Note("made after reset"));
    });
    auto after = Make(b);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_FALSE(after->IsActive());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    Frame(0.25f);
    EXPECT_EQ(log, (Strings{"made after reset"}));
}

TEST_F(TweenManagerTest, TheRandomGeneratorIsSeedable) {
    auto draw = [] {
        std::vector<float> values;
        for (int i = 0; i < 16; ++i) values.push_back(TweenManager::RandomValue());
        return values;
    };
    TweenManager::SetRandomSeed(42);
    const auto first = draw();
    TweenManager::SetRandomSeed(42);
    EXPECT_EQ(draw(), first);
    TweenManager::SetRandomSeed(43);
    // Guards against a generator that ignores its seed, which the repeated draw above would not
    // notice.
    EXPECT_NE(draw(), first);
    for (float v : first) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
    // A reset also puts the generator back to one fixed state, so what a test draws doesn't depend
    // on the tests before it.
    TweenManager::ResetRunState();
    const auto afterReset = draw();
    TweenManager::ResetRunState();
    EXPECT_EQ(draw(), afterReset);
}

}  // namespace

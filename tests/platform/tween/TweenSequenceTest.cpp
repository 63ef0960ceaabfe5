/*
 * Checks that a sequence lays tweens, pauses and callbacks along one timeline and plays them in
 * time order whatever the frame length. Tests build the timeline with chained calls, step it by
 * hand, then compare the floats and the log. Appending a tween hands it over: from then on the
 * sequence drives, pauses and ends it, and the manager sees only the sequence. Nested tweens and
 * sequences write to the same log, so its order shows how their callbacks interleave.
 */
#include "platform/tween/TweenSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenFixture.h"
#include "platform/tween/TweenManager.h"

namespace {

using platform::Ease;
using platform::LoopType;
using platform::SequencePtr;
using platform::Tween;
using platform::TweenManager;
using platform::TweenPtr;
using platform::TweenSequence;

using Strings = std::vector<std::string>;

// Linear tweens over floats that the test owns; `Logged` ones note their
// start and complete as "<name>+" and "<name>-".
class TweenSequenceTest : public testutil::TweenFixture {
  protected:
    // No start value is passed. It is read from the slot when the step begins, which lets several
    // steps move the same float one after another.
    TweenPtr To(float& slot, float end, float duration) {
        return Tween::To([&slot] { return slot; }, [&slot](float v) { slot = v; }, end, duration)
            ->SetEase(Ease::Linear);
    }
    TweenPtr Logged(const std::string& name, float& slot, float end, float duration) {
        return To(slot, end, duration)->OnStart(Note(name + "+"))->OnComplete(Note(name + "-"));
    }
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

TEST_F(TweenSequenceTest, AppendJoinInsertAndIntervalsPlaceSteps) {
    // a: 0..1   b: 0..0.5 (joined)   pause 1..1.5   c: 1.5..2.5   insert b2 at 2
    float d = 0.0f;
    auto sequence = TweenSequence::Create()
                        ->Append(To(a, 10.0f, 1.0f))
                        ->Join(To(b, 10.0f, 0.5f))
                        ->AppendInterval(0.5f)
                        ->Append(To(c, 10.0f, 1.0f))
                        ->Insert(2.0f, To(d, 10.0f, 1.0f));
    // The duration is the latest end of any step. c ends at 2.5, but the inserted tween runs from
    // 2 to 3.
    EXPECT_FLOAT_EQ(sequence->Duration(), 3.0f);
    struct Sample {
        float at;
        float a, b, c, d;
    };
    const Sample samples[] = {
        {0.25f, 2.5f, 5.0f, 0.0f, 0.0f},   {0.75f, 7.5f, 10.0f, 0.0f, 0.0f},
        {1.25f, 10.0f, 10.0f, 0.0f, 0.0f}, {1.75f, 10.0f, 10.0f, 2.5f, 0.0f},
        {2.25f, 10.0f, 10.0f, 7.5f, 2.5f}, {3.0f, 10.0f, 10.0f, 10.0f, 10.0f},
    };
    float now = 0.0f;
    for (const Sample& s : samples) {
        // Frame takes a time step, so each sample's absolute time becomes the distance from the
        // one before, such as 0.75 - 0.25 = 0.5.
        Frame(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_FLOAT_EQ(a, s.a);
        EXPECT_FLOAT_EQ(b, s.b);
        EXPECT_FLOAT_EQ(c, s.c);
        EXPECT_FLOAT_EQ(d, s.d);
    }
    EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenSequenceTest, AJoinAfterAnIntervalStartsWithTheInterval) {
    TweenSequence::Create()
        ->Append(To(a, 1.0f, 1.0f))
        ->AppendInterval(1.0f)
        ->Join(To(b, 1.0f, 0.5f));
    Frame(1.25f);
    // b begins at 1, where the interval begins, so at 1.25 it is halfway through its 0.5 s. Had it
    // joined a instead, it would already be at 1.
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenSequenceTest, EachStepStartsFromTheValueItFindsThen) {
    TweenSequence::Create()->Append(To(a, 10.0f, 1.0f))->Append(To(a, 4.0f, 1.0f));
    Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    Frame(1.0f);  // the second step starts from 10 in the same update
    // 0.5 s of this frame finishes the first step and 0.5 s goes to the second, halfway from 10 to
    // 4. A start read when the sequence was built would be 0 and give 2.
    EXPECT_FLOAT_EQ(a, 7.0f);
    Frame(0.5f);
    EXPECT_EQ(a, 4.0f);
}

TEST_F(TweenSequenceTest, NestedDelayAndLoopsCountInsideTheirStep) {
    auto sequence = TweenSequence::Create()
                        ->Append(To(a, 1.0f, 0.5f)->SetDelay(0.5f)->SetLoops(2))
                        ->Append(To(b, 1.0f, 1.0f))
                        ->Append(To(c, 1.0f, 1.0f)->SetLoops(-1));  // counts as one loop
    // The first step takes 0.5 of delay plus two loops of 0.5, so 1.5 s; the delay counts once,
    // not per loop. With 1 s for b and one loop of c that makes 3.5. An endless loop has no
    // length, so it must be cut to one for later steps to have a place.
    EXPECT_FLOAT_EQ(sequence->Duration(), 3.5f);
    Frame(0.75f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frame(0.5f);
    // At 1.25 s, 0.75 s past the delay, a is 0.25 s into its second loop, which gives 0.5 again.
    EXPECT_FLOAT_EQ(a, 0.5f);  // second loop
    EXPECT_EQ(b, 0.0f);
    Frame(0.75f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frame(1.5f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenSequenceTest, CallbacksRunInTimelineOrderOnceWhateverTheFrameLength) {
    // The long frame plays the whole timeline in one update, so the order can't come from frames
    // falling between the steps.
    for (float frame : {0.0625f, 0.3f, 10.0f}) {
        SCOPED_TRACE(frame);
        TweenManager::ResetRunState();
        log.clear();
        a = b = 0.0f;
        // The callback at 0.25 is added after later steps, yet must run between "a+" and "a-".
        // Inserting it doesn't move the end, so b still starts at 1.5 and the sequence lasts 2.5
        // s.
        TweenSequence::Create()
            ->Append(Logged("a", a, 1.0f, 1.0f))
            ->AppendCallback(Note("after a"))
            ->AppendInterval(0.5f)
            ->InsertCallback(0.25f, Note("at 0.25"))
            ->Append(Logged("b", b, 1.0f, 1.0f))
            ->AppendCallback(Note("at end"))
            ->OnStart(Note("S+"))
            ->OnComplete(Note("S-"))
            ->OnKill(Note("S kill"));
        // One frame more than fits in 3 s covers the 2.5 s timeline: 49 frames of 0.0625, or a
        // single one of 10.
        Frames(static_cast<int>(3.0f / frame) + 1, frame);
        EXPECT_EQ(log, (Strings{"S+", "a+", "at 0.25", "a-", "after a", "b+", "b-", "at end", "S-",
                                "S kill"}));
    }
}

TEST_F(TweenSequenceTest, ASequenceOfCallbacksOnlyRunsThemAllAtOnce) {
    TweenSequence::Create()
        ->AppendCallback(Note("first"))
        ->AppendCallback(Note("second"))
        ->InsertCallback(0.0f, Note("third"))
        ->OnComplete(Note("done"));
    // Each callback sits at time 0, so the sequence has no length and a frame of no time both
    // starts and ends it. Callbacks at the same time run in the order they were added.
    Frame(0.0f);
    EXPECT_EQ(log, (Strings{"first", "second", "third", "done"}));
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, RestartLoopsReplayTweensAndCallbacks) {
    auto sequence = TweenSequence::Create()
                        ->Append(To(a, 10.0f, 1.0f))
                        ->Append(To(b, 10.0f, 1.0f))
                        ->AppendCallback(Note("lap"))
                        ->SetLoops(3)
                        ->OnStepComplete(Note("step"));
    // One lap takes 2 s, so this frame ends the first and goes 0.5 s into the second. b had
    // reached 10 and must be put back to 0 before its turn comes.
    Frame(2.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_EQ(b, 0.0f);  // shown at its start again
    EXPECT_EQ(log, (Strings{"lap", "step"}));
    Frame(3.5f);
    // The callback at the very end of a lap runs before that lap's step callback, also when one
    // frame crosses two laps.
    EXPECT_EQ(log, (Strings{"lap", "step", "lap", "step", "lap", "step"}));
    EXPECT_EQ(a, 10.0f);
    EXPECT_EQ(b, 10.0f);
    EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenSequenceTest, YoyoLoopsPlayBackwardsWithoutCallbacks) {
    TweenSequence::Create()
        ->Append(Logged("a", a, 10.0f, 1.0f))
        ->Append(To(b, 10.0f, 1.0f))
        ->InsertCallback(0.5f, Note("half"))
        ->SetLoops(3, LoopType::Yoyo);
    struct Sample {
        float at;
        float a, b;
    };
    // A lap takes 2 s. At 2.5 the second lap has run back by 0.5, so the position is 1.5 and b is
    // at 5. At 3.5 the position is 0.5, with a at 5 and b back at its start.
    const Sample samples[] = {
        {1.5f, 10.0f, 5.0f},  // forward
        {2.5f, 10.0f, 5.0f},  // backward through b
        {3.5f, 5.0f, 0.0f},   // backward through a
        {4.5f, 5.0f, 0.0f},   // forward again
        {6.0f, 10.0f, 10.0f},
    };
    float now = 0.0f;
    for (const Sample& s : samples) {
        // The gaps are whole multiples of 0.125, which a float holds exactly, so the cast loses no
        // frame: 1.5 / 0.125 = 12.
        Frames(static_cast<int>((s.at - now) / 0.125f), 0.125f);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_FLOAT_EQ(a, s.a);
        EXPECT_FLOAT_EQ(b, s.b);
    }
    // The backward lap logs nothing. The third lap runs forward and logs "half" and "a-" again,
    // but no second "a+", since the start callback isn't repeated for a replay.
    EXPECT_EQ(log, (Strings{"a+", "half", "a-", "half", "a-"}));
}

TEST_F(TweenSequenceTest, KillStopsEveryNestedTweenWhereItStands) {
    auto first = To(a, 10.0f, 1.0f)->OnKill(Note("a kill"));
    auto second = To(b, 10.0f, 1.0f)->OnKill(Note("b kill"));
    auto sequence = TweenSequence::Create()->Append(first)->Join(second)->OnKill(Note("S kill"));
    sequence->AppendCallback(Note("end"))->OnComplete(Note("S-"));
    Frame(0.5f);
    sequence->Kill();
    // Nested kill callbacks run first, in the order of the steps, and the sequence's own comes
    // last. "end" and "S-" are missing because the timeline stopped at 0.5 of 1 s.
    EXPECT_EQ(log, (Strings{"a kill", "b kill", "S kill"}));
    EXPECT_FALSE(first->IsActive());
    Frame(1.0f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
}

TEST_F(TweenSequenceTest, CompleteRunsWhatIsLeftThenKills) {
    for (bool viaKill : {false, true}) {
        SCOPED_TRACE(viaKill ? "Kill(true)" : "Complete()");
        TweenManager::ResetRunState();
        log.clear();
        a = b = 0.0f;
        auto sequence = TweenSequence::Create()
                            ->Append(Logged("a", a, 10.0f, 1.0f))
                            ->Append(Logged("b", b, 10.0f, 1.0f)->OnKill(Note("b kill")))
                            ->AppendCallback(Note("end"))
                            ->SetDelay(0.25f)
                            ->OnComplete(Note("S-"))
                            ->OnKill(Note("S kill"));
        // The delay uses up 0.25 s, so a is halfway and b hasn't started. Completing must
        // therefore finish one step and play the other from start to end.
        Frame(0.75f);
        if (viaKill) {
            sequence->Kill(true);
        } else {
            sequence->Complete();
        }
        // b is done at "b-" but its kill callback waits until the sequence has run its own
        // completion. Nested tweens end with their sequence, not with their step.
        EXPECT_EQ(log, (Strings{"a+", "a-", "b+", "b-", "end", "S-", "b kill", "S kill"}));
        EXPECT_EQ(a, 10.0f);
        EXPECT_EQ(b, 10.0f);
    }
}

TEST_F(TweenSequenceTest, TheSequenceOwnsItsTweens) {
    // The pause is set before the tween is handed over and must not hold it back afterwards.
    auto nested = To(a, 10.0f, 1.0f)->SetId("inner")->Pause();
    auto sequence = TweenSequence::Create()->Append(nested)->SetId("outer");
    EXPECT_TRUE(nested->IsNested());
    // Two tweens exist, but only the sequence counts as active, and killing by the inner id finds
    // nothing.
    EXPECT_EQ(TweenManager::ActiveCount(), 1);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 5.0f);  // driven by the sequence alone, paused or not
    EXPECT_TRUE(nested->IsPlaying());
    EXPECT_EQ(TweenManager::Kill("inner"), 0);
    sequence->Pause();
    // A nested tween reports the state of the sequence that drives it.
    EXPECT_FALSE(nested->IsPlaying());
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    sequence->Play();
    Frame(0.25f);
    EXPECT_FLOAT_EQ(a, 7.5f);
    EXPECT_EQ(TweenManager::Kill("outer"), 1);
    EXPECT_FALSE(nested->IsActive());
}

TEST_F(TweenSequenceTest, RefusesTweensThatWouldBreakOwnership) {
    auto sequence = TweenSequence::Create();
    auto other = TweenSequence::Create();
    auto nested = To(a, 1.0f, 1.0f);
    other->Append(nested);
    auto killed = To(b, 1.0f, 1.0f);
    killed->Kill();
    // Puts the sequence inside outer, so that adding outer to it below would close a circle.
    auto outer = TweenSequence::Create()->Append(sequence);

    sequence
        ->Append(sequence)  // itself
        ->Append(nested)    // owned by another
        ->Append(killed)    // over
        ->Append(nullptr)   // nothing
        ->Append(outer)     // contains it
        ->Join(nested)
        ->Insert(0.0f, outer);
    // Each step above was refused and the chain still went on, so a refused call hands back the
    // sequence as it was.
    EXPECT_EQ(sequence->Duration(), 0.0f);
    Frame(0.5f);
    // With two owners a would be advanced twice in the frame and reach 1.
    EXPECT_FLOAT_EQ(a, 0.5f);  // still played by its own sequence
}

TEST_F(TweenSequenceTest, SequencesNestInSequences) {
    // Two loops of 1 s fill 0.5 to 2.5 of the outer timeline and b fills 2.5 to 3.5. At 2 s the
    // inner sequence is halfway through its second loop, so a is at 5 with one "inner end" logged.
    auto inner = TweenSequence::Create()
                     ->Append(To(a, 10.0f, 1.0f))
                     ->AppendCallback(Note("inner end"))
                     ->SetLoops(2);
    TweenSequence::Create()
        ->AppendInterval(0.5f)
        ->Append(inner)
        ->Append(To(b, 10.0f, 1.0f))
        ->OnComplete(Note("outer end"));
    Frame(1.0f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    Frame(1.0f);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_EQ(log, (Strings{"inner end"}));
    Frame(1.0f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    Frame(1.0f);
    EXPECT_EQ(log, (Strings{"inner end", "inner end", "outer end"}));
}

TEST_F(TweenSequenceTest, CallbacksMayKillOrCompleteTheSequence) {
    struct Case {
        const char* name;
        bool complete;
        Strings events;
        float b;
    };
    const Case cases[] = {
        {"kill", false, {"a-", "S kill"}, 0.0f},
        {"complete", true, {"a-", "b+", "b-", "S-", "S kill"}, 10.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TweenManager::ResetRunState();
        log.clear();
        a = b = 0.0f;
        auto sequence = TweenSequence::Create()
                            ->Append(To(a, 10.0f, 1.0f)->OnComplete([&] {
                                log.push_back("a-");
                                // The lambda is written inside the initialiser of the auto
                                // variable, which can't be named there yet, so it reaches the
                                // sequence by id.
                                TweenManager::Kill("seq", k.complete);
                            }))
                            ->Append(Logged("b", b, 10.0f, 1.0f))
                            ->SetId("seq")
                            ->OnComplete(Note("S-"))
                            ->OnKill(Note("S kill"));
        // a ends at 1 s, so the callback runs inside the sequence's own update with 0.5 s unspent.
        // After a plain kill that rest must not start b. After a completion b has already played
        // to 10 and must not play again.
        Frame(1.5f);
        EXPECT_EQ(log, k.events);
        EXPECT_FALSE(sequence->IsActive());
        Frame(1.0f);
        EXPECT_EQ(b, k.b);
        EXPECT_EQ(log, k.events);
    }
}

TEST_F(TweenSequenceTest, ASequenceCreatedInACallbackStartsAtTheNextUpdate) {
    SequencePtr made;
    TweenSequence::Create()->AppendCallback([&] {
        made = TweenSequence::Create()->Append(To(a, 10.0f, 1.0f))->OnStart(Note("made+"));
    });
    Frame(0.5f);
    ASSERT_TRUE(made);
    EXPECT_TRUE(log.empty());
    Frame(0.5f);
    EXPECT_EQ(log, (Strings{"made+"}));
    // Only the second frame counts for the new sequence. Had it also been given the first, a would
    // be at 10.
    EXPECT_FLOAT_EQ(a, 5.0f);
}

}  // namespace

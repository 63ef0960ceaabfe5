/*
 * Checks when coroutine routines resume for each kind of wait, what stops them, and what happens
 * when one throws. Routines are started through a Recorder and write to the same log as its hooks,
 * so one line shows how both interleave. A Frame advances the clock, runs Update and then
 * EndOfFrame; tests call the last two separately where the point within a frame matters. Many
 * tests run a Frame or clear the log first, to keep Create, Activate and First out of the expected
 * text.
 */
#include "platform/scene/Routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/scene/Recorder.h"
#include "platform/scene/RoutineScheduler.h"

namespace {

using platform::EndOfFrame;
using platform::GameObject;
using platform::NextFrame;
using platform::Routine;
using platform::RoutineHandle;
using platform::RoutineScheduler;
using platform::RoutineWait;
using platform::SceneManager;
using platform::Seconds;
using platform::SecondsRealtime;
using platform::Time;
using scenetest::HookLog;
using scenetest::Recorder;
using scenetest::Take;

class RoutineTest : public scenetest::SceneFixture {
  protected:
    // Logs "<tag>:<step>" before each wait and at the end.
    static Routine Steps(HookLog* log, std::string tag, RoutineWait wait, int waits) {
        // With waits = 2 the log gets tag:0, tag:1 and tag:end, so the end needs two resumes. The
        // tag and the wait are taken by value and so live in the coroutine frame, valid after the
        // caller's temporaries are gone.
        for (int i = 0; i < waits; ++i) {
            log->push_back(tag + ":" + std::to_string(i));
            co_await wait;
        }
        log->push_back(tag + ":end");
    }
};

// Counts its live instances, to see a stopped routine's locals go.
struct Guard {
    // The counter belongs to the test and must outlive the routine, since the destructor writes to
    // it when the coroutine frame is destroyed.
    explicit Guard(int* count) : alive(count) { ++*alive; }
    ~Guard() { --*alive; }
    int* alive;
};

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitAndEndOfFrameResumesInTheSameFrame) {
    Recorder* r = Make("R");
    Frame();
    log.clear();
    r->actions["Frame"] = [&](Recorder& self) {
        self.actions.erase("Frame");
        // StartRoutine runs the body up to its first co_await before returning, which puts eof:0
        // ahead of "started".
        self.StartRoutine(Steps(&log, "eof", EndOfFrame(), 2));
        log.push_back("started");
    };
    SceneManager::Update();
    EXPECT_EQ(Take(log), "R.Frame eof:0 started");
    SceneManager::EndOfFrame();
    EXPECT_EQ(Take(log), "eof:1") << "awaited again inside the pass: next frame's";
    Frame();
    EXPECT_EQ(Take(log), "R.Frame eof:end");
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesAfterTheNextFramePass) {
    Recorder* r = Make("R");
    Frame();
    log.clear();
    r->StartRoutine(Steps(&log, "next", NextFrame(), 2));
    EXPECT_EQ(Take(log), "next:0");
    // An end of frame alone does not resume a NextFrame wait; only the next Update does, after its
    // frame pass.
    SceneManager::EndOfFrame();
    EXPECT_EQ(Take(log), "");
    Frame();
    EXPECT_EQ(Take(log), "R.Frame next:1");
    Frame();
    EXPECT_EQ(Take(log), "R.Frame next:end");
}

struct TimedCase {
    const char* name;
    float timeScale;
    RoutineWait wait;
    int expectedFrame;  // 0: not within 20 frames
};

TEST_F(RoutineTest, SecondsFollowScaledTimeAndSecondsRealtimeTheUnscaledClock) {
    // Frames last 0.1 s. At scale 1 a 0.3 s wait is reached on frame 3; at scale 2 the scaled
    // clock gains 0.2 per frame and passes 0.3 on frame 2. The float rows guard rounding: three
    // times 0.1f is about 0.3000000045, just under 0.3f at about 0.3000000119, yet frame 3 must
    // still count as reaching it.
    const TimedCase cases[] = {
        {"scaled, normal speed", 1.0f, Seconds(0.3), 3},
        {"scaled, double speed", 2.0f, Seconds(0.3), 2},
        {"scaled, frozen", 0.0f, Seconds(0.3), 0},
        {"realtime, frozen", 0.0f, SecondsRealtime(0.3), 3},
        {"realtime, double speed", 2.0f, SecondsRealtime(0.3), 3},
        {"zero still waits a frame", 1.0f, Seconds(0), 1},
        {"a float wait ends on the frame that reaches it", 1.0f, Seconds(0.3f), 3},
        {"a float realtime wait too", 0.5f, SecondsRealtime(0.3f), 3},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::ResetRunState();
        Time::ResetRunState();
        Recorder* r = Make("R");
        // Runs R's First and one ordinary frame before the time scale changes, so counting starts
        // from a settled clock.
        Frame(0.1f);
        Time::timeScale = c.timeScale;
        r->StartRoutine(Steps(&log, "t", c.wait, 1));
        log.clear();
        int resumedAt = 0;
        // Stops at the first frame that shows t:end. A frozen wait uses up all 20 frames and
        // leaves resumedAt at 0.
        for (int frame = 1; frame <= 20 && resumedAt == 0; ++frame) {
            Frame(0.1f);
            for (const auto& entry : log) {
                if (entry == "t:end") resumedAt = frame;
            }
        }
        EXPECT_EQ(resumedAt, c.expectedFrame);
    }
}

TEST_F(RoutineTest, DeactivatingTheObjectOrAParentStopsItsRoutinesDisablingDoesNot) {
    struct Case {
        const char* name;
        void (*act)(Recorder& r);
        bool keepsRunning;
    };
    const Case cases[] = {
        {"object deactivated", [](Recorder& r) { r.gameObject().SetActive(false); }, false},
        {"parent deactivated", [](Recorder& r) { r.gameObject().parent()->SetActive(false); },
         false},
        {"destroyed",
         [](Recorder& r) {
             // Destroy only marks the object; the destruction happens at the end of the frame, so
             // it is run here, before the Frame that checks for a resume.
             GameObject::Destroy(&r.gameObject());
             SceneManager::EndOfFrame();
         },
         false},
        {"component disabled", [](Recorder& r) { r.SetEnabled(false); }, true},
        {"all stopped", [](Recorder& r) { r.StopAllRoutines(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::ResetRunState();
        int alive = 0;
        Recorder* parent = Make("P");
        Recorder* r = Make("R", &parent->gameObject());
        // Takes pointers as parameters instead of capturing. Captures would live in the lambda
        // object, not in the coroutine frame, while parameters are kept for as long as the routine
        // exists.
        auto body = [](HookLog* hooks, int* count) -> Routine {
            Guard guard(count);
            co_await NextFrame();
            hooks->push_back("resumed");
        };
        RoutineHandle handle = r->StartRoutine(body(&log, &alive));
        EXPECT_TRUE(handle.IsRunning());
        EXPECT_EQ(alive, 1);
        c.act(*r);
        log.clear();
        Frame();
        const bool resumed = Take(log).find("resumed") != std::string::npos;
        EXPECT_EQ(resumed, c.keepsRunning);
        // Holds for the disabled case too: there the Frame resumes the body, which runs to its end
        // and destroys the guard.
        EXPECT_EQ(alive, 0) << "ended either way, locals destroyed";
        EXPECT_FALSE(handle.IsRunning());
    }
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOneOfItsOwnComponent) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    RoutineHandle first = a->StartRoutine(Steps(&log, "1", NextFrame(), 3));
    RoutineHandle second = a->StartRoutine(Steps(&log, "2", NextFrame(), 3));
    b->StopRoutine(first);
    EXPECT_TRUE(first.IsRunning()) << "another component's handle is ignored";
    a->StopRoutine(first);
    // Stopping a routine that has already stopped does nothing, and the second routine is
    // unaffected.
    a->StopRoutine(first);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    log.clear();
    Frame();
    EXPECT_EQ(Take(log), "A.First B.First A.Frame B.Frame 2:1");
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectRunsNoFurther) {
    Recorder* r = Make("R");
    auto body = [](Recorder* self, HookLog* hooks) -> Routine {
        co_await NextFrame();
        // This stops the routine while its own body is executing. The body still runs on to its
        // next co_await, where it ends for good; reactivating the object below does not revive it.
        self->gameObject().SetActive(false);
        hooks->push_back("after stop, same run");
        co_await NextFrame();
        hooks->push_back("never");
    };
    RoutineHandle handle = r->StartRoutine(body(r, &log));
    log.clear();
    Frame();
    EXPECT_EQ(Take(log), "R.First R.Frame R.Deactivate after stop, same run");
    EXPECT_FALSE(handle.IsRunning());
    r->gameObject().SetActive(true);
    Frame();
    Frame();
    EXPECT_EQ(Take(log), "R.Activate R.Frame R.Frame");
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedAndTheBodyNeverRuns) {
    Recorder* r = Make("R", nullptr, false);
    // Not even x:0 is logged: a refused routine is dropped before the first line of its body.
    RoutineHandle handle = r->StartRoutine(Steps(&log, "x", NextFrame(), 1));
    EXPECT_FALSE(handle.IsRunning());
    Frame();
    EXPECT_EQ(Take(log), "");

    Recorder* destroying = Make("D");
    // By the time OnDestroy runs, the object has been deactivated, so a start is refused here as
    // well and late:0 never shows.
    destroying->actions["Destroy"] = [&](Recorder& self) {
        EXPECT_FALSE(self.StartRoutine(Steps(&log, "late", NextFrame(), 1)).IsRunning());
    };
    GameObject::Destroy(&destroying->gameObject());
    Frame();
    EXPECT_EQ(Take(log), "D.Create D.Activate D.First D.Frame D.Deactivate D.Destroy");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndReachesWhoResumedIt) {
    Recorder* r = Make("R");
    auto body = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("broken");
    };
    RoutineHandle handle = r->StartRoutine(body());
    // The exception passes out of Update to the caller. The failed routine must still be removed
    // on the way, so the handle reports it ended and the scheduler is empty.
    EXPECT_THROW(SceneManager::Update(), std::runtime_error);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(RoutineScheduler::Count(), 0u);
}

}  // namespace

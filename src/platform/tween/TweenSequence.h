#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tween/TweenSettings.h"

namespace platform {

class TweenSequence;
using SequencePtr = std::shared_ptr<TweenSequence>;

// An ordered composition of tweens, pauses and callbacks on one timeline.
// Timing, loops and callbacks of the sequence itself are those of TweenBase
// (a sequence has no ease: its timeline runs linearly). Main thread only.
//
// Build it before its first update. Each step has a start time on the
// timeline: Append places a tween at the current end, Join at the start of
// the last step added by Append, Join or AppendInterval (0 when there is
// none), Insert at a given time. The length of one loop (Duration()) is the
// latest end of any step; a tween's step lasts its delay plus its loops (one
// for endless). Tweens must have their delay and loops set before they are
// added. A null, killed or already nested tween, or the sequence itself or
// one that contains it, is not added.
//
// The sequence drives its tweens: each starts when the timeline reaches its
// step (reading its start value then, so "from the current value" means the
// value at that moment), and its own OnStart, OnUpdate and OnComplete run as
// it plays; steps are processed in start order, those with equal starts in
// the order they were added, and when one update spans several steps the
// timeline moves from one start or end of a step to the next, so that what
// happens on it happens in its order. A callback step runs once each time
// the timeline passes its time. When a Restart loop begins, the tweens are first
// shown at their starts (latest step first) and then play again; a Yoyo loop
// plays the timeline backwards, showing the tweens' past states without
// running any callback, and the next loop plays forwards again. Killing the
// sequence kills every tween in it (each runs OnKill) before the sequence's
// own OnKill.
class TweenSequence : public TweenSettings<TweenSequence> {
  public:
    // A new empty sequence, registered with TweenManager and playing.
    static SequencePtr Create();

    SequencePtr Append(std::shared_ptr<TweenBase> tween);
    SequencePtr Join(std::shared_ptr<TweenBase> tween);
    SequencePtr Insert(float time, std::shared_ptr<TweenBase> tween);
    // A pause of `seconds` at the current end.
    SequencePtr AppendInterval(float seconds);
    // A pause of `seconds` before everything added so far.
    SequencePtr PrependInterval(float seconds);
    SequencePtr AppendCallback(TweenCallback fn);
    SequencePtr InsertCallback(float time, TweenCallback fn);

  protected:
    TweenSequence() = default;

    void Startup() override;
    void Render(double position, std::int64_t loop, bool fire) override;
    void BeginLoop(std::int64_t loop) override;
    void OnResetPass() override;
    void OnKilled() override;
    void Release() override;

  private:
    struct Step {
        double start = 0.0;
        std::shared_ptr<TweenBase> tween;  // or else a callback
        TweenCallback callback;
        bool fired = false;
    };

    bool Accepts(const std::shared_ptr<TweenBase>& tween) const;
    void AddTween(double start, std::shared_ptr<TweenBase> tween);
    void AddStep(Step step, double end);
    // Moves the timeline to `time`; forward with `fire` the tweens advance
    // and callback steps run, otherwise past states are only shown.
    void Seek(double time, bool fire);
    // The first start or end of a step after `after`, or `limit` if sooner.
    double NextMark(double after, double limit) const;
    // One walk over the steps that start by `time`, coming from `from`.
    void Pass(double from, double time, bool fire);
    // Shows the past states from `from` back to `time`, latest step first.
    void SeekBack(double from, double time);
    // Every step ready to be played again from the timeline's start.
    void ResetSteps();

    std::vector<Step> _steps;  // by start time, ties in the order added
    double _lastStart = 0.0;
    double _cursor = 0.0;
};

}  // namespace platform

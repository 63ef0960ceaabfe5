#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/tween/TweenId.h"

namespace platform {

// How a tween with more than one loop repeats: Restart jumps back to the
// start, Yoyo plays every other loop backwards, Incremental starts each loop
// where the previous one ended (a value tween moves on by its change each
// loop; a sequence or a shake repeats as Restart).
enum class LoopType { Restart, Yoyo, Incremental };

using TweenCallback = std::function<void()>;

class TweenManager;
class TweenSequence;

// The timing shared by Tween and TweenSequence: an optional delay, then one
// or more loops of Duration() seconds, with callbacks at the moments below.
// Main thread only.
//
// A tween is created playing and registered with TweenManager, whose Update
// advances it once a frame by the frame's scaled delta (or the unscaled one
// when SetUnscaled is on). On its first update past the delay it starts: it
// reads the start value of what it animates and runs OnStart (once in its
// life). Each update after that sets the animated value and runs OnUpdate;
// the end of every loop runs OnStepComplete; the end of the last loop sets
// the exact end value and runs OnComplete, and the tween is then killed
// automatically, which runs OnKill. Time left over past the delay or past a
// loop's end carries into the same update. The delay counts before the first
// loop only. A tween of zero duration completes at its first update, whatever
// its loops.
//
// A tween appended to a TweenSequence is nested: the sequence alone drives
// it, ignoring its own pause state and unscaled flag, TweenManager::Kill by
// id or target no longer finds it, and completing does not kill it (killing
// the sequence does). Delay and loops count inside its step of the sequence;
// endless loops count as one loop there.
//
// Handles (std::shared_ptr) stay valid after a kill; every operation on a
// killed tween does nothing. A killed tween drops its callbacks and value
// accessors at the next TweenManager::Update, so callbacks that hold their
// own tween's handle do not keep it alive.
class TweenBase : public std::enable_shared_from_this<TweenBase> {
  public:
    TweenBase(const TweenBase&) = delete;
    TweenBase& operator=(const TweenBase&) = delete;
    virtual ~TweenBase() = default;

    // Stops the tween where it stands and runs OnKill. With `complete` set it
    // does Complete() instead.
    void Kill(bool complete = false);
    // Jumps to the end now (starting the tween first if it has not started,
    // which runs OnStart), runs OnComplete, then kills it. An endless tween
    // ends at the end of its current loop. OnComplete runs once however
    // often this is called, also from the tween's own callbacks.
    void Complete();

    // Not killed.
    bool IsActive() const { return !_killed; }
    // Active and advanced by updates (a nested tween: while its sequence is).
    bool IsPlaying() const;
    // Reached its end (for a nested tween: in the current pass of its sequence).
    bool IsComplete() const { return _complete; }
    bool IsNested() const { return !_parent.expired(); }

    // Seconds played after the delay, across loops.
    float Elapsed() const;
    // Seconds of one loop, the delay not included.
    float Duration() const { return static_cast<float>(_duration); }
    float Delay() const { return static_cast<float>(_delay); }
    // Number of loops; -1 is endless.
    int Loops() const { return _loops; }
    LoopType GetLoopType() const { return _loopType; }
    const TweenId& Id() const { return _id; }
    const void* Target() const { return _target; }
    bool IsUnscaled() const { return _unscaled; }

  protected:
    TweenBase() = default;

    // Reads the start values; called once, when the tween first starts.
    virtual void Startup() {}
    // Shows the state at `position` seconds into loop number `loop` (0-based).
    // `fire` is false when a sequence only re-shows past states (a reversed
    // pass or a rewind); nothing may run callbacks then.
    virtual void Render(double position, std::int64_t loop, bool fire) = 0;
    // Loop number `loop` (>= 1) is about to begin.
    virtual void BeginLoop(std::int64_t /*loop*/) {}
    // A sequence starts its pass over this nested tween again.
    virtual void OnResetPass() {}
    // The tween was just killed (before OnKill runs).
    virtual void OnKilled() {}
    // Marks the tween killed (without callbacks) and drops its callbacks and
    // accessors.
    virtual void Release();

    bool IsBackward(std::int64_t loop) const {
        return _loopType == LoopType::Yoyo && loop % 2 == 1;
    }
    // Killed or complete: whatever is running must stop.
    bool Stopped() const { return _killed || _complete; }
    // Seconds from the first update to the end of the last loop; a very
    // large number for endless tweens.
    double Span() const;

    TweenId _id;
    const void* _target = nullptr;
    double _duration = 0.0;
    double _delay = 0.0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    bool _unscaled = false;
    bool _playing = true;
    TweenCallback _onStart;
    TweenCallback _onUpdate;
    TweenCallback _onStepComplete;
    TweenCallback _onComplete;
    TweenCallback _onKill;

  private:
    friend class TweenManager;
    friend class TweenSequence;

    // Moves the tween's own clock (delay included) forward to `time`, running
    // callbacks; with `toEnd` it goes to the end of the last loop. True once
    // complete.
    bool AdvanceTo(double time, bool toEnd = false);
    // Shows the state at `time` on its own clock without callbacks or
    // changing its progress (a nested tween seen by a reversed sequence).
    void ShowAt(double time);
    // Makes a nested tween ready for another pass of its sequence.
    void ResetPass();
    // The end of the last loop was just shown: marks the tween complete and
    // runs the final OnUpdate, OnStepComplete and OnComplete.
    void Finish();
    std::int64_t EffectiveLoops() const;
    bool IsAncestorOf(const TweenBase* other) const;

    double _elapsed = 0.0;
    std::int64_t _loop = 0;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _finishing = false;         // inside Finish()
    bool _killWhenFinished = false;  // Complete() was called meanwhile
    std::weak_ptr<TweenBase> _parent;
};

}  // namespace platform

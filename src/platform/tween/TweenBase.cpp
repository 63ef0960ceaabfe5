/*
 * Runs a tween's clock and decides when its callbacks fire, leaving what is shown to the virtual
 * Render. AdvanceTo takes an absolute time on that clock, starts the tween once the delay is over,
 * plays out whole loops one by one and hands the last one to Finish. Callbacks may kill or
 * complete the tween they belong to, so the flags are checked again before more work is done.
 * ShowAt and ResetPass let a sequence show or replay a tween without starting it anew.
 */
#include "platform/tween/TweenBase.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Stands for "never" on the clock of an endless tween.
constexpr double ENDLESS = 1e300;

// Runs `fn` if set. The callback is copied first: it may replace itself.
void Run(const TweenCallback& fn) {
    if (!fn) return;
    TweenCallback copy = fn;
    copy();
}

}  // namespace

// The flags change before any callback runs, so a Kill made from within OnKill returns at once.
void TweenBase::Kill(bool complete) {
    if (_killed) return;
    if (complete) {
        Complete();
        return;
    }
    _killed = true;
    _playing = false;
    OnKilled();
    Run(_onKill);
}

void TweenBase::Complete() {
    if (_killed) return;
    if (_finishing) {
        // Called from a callback of the final update: the completion under
        // way runs OnComplete first, then kills.
        _killWhenFinished = true;
        return;
    }
    if (!_complete) AdvanceTo(0.0, true);
    Kill();
}

bool TweenBase::IsPlaying() const {
    if (_killed) return false;
    if (auto parent = _parent.lock()) return parent->IsPlaying();
    return _playing;
}

float TweenBase::Elapsed() const {
    const double played = std::max(0.0, _elapsed - _delay);
    const std::int64_t loops = EffectiveLoops();
    if (loops < 0) return static_cast<float>(played);
    return static_cast<float>(std::min(played, _duration * static_cast<double>(loops)));
}

double TweenBase::Span() const {
    const std::int64_t loops = EffectiveLoops();
    if (loops < 0) return ENDLESS;
    return _delay + _duration * static_cast<double>(loops);
}

// With zero duration even an endless tween gets one loop, so its span is finite and it can finish.
std::int64_t TweenBase::EffectiveLoops() const {
    if (_duration <= 0.0) return 1;
    if (_loops < 0 && IsNested()) return 1;
    return _loops;
}

bool TweenBase::AdvanceTo(double time, bool toEnd) {
    if (_killed) return false;
    if (_complete) return true;
    if (!toEnd) {
        _elapsed = time;
        if (time < _delay) return false;
    }
    if (!_started) {
        _started = true;
        Startup();
        Run(_onStart);
        if (Stopped()) return _complete;
    }

    // Must come before EffectiveLoops and Span are read: an endless tween in loop 3 (0-based) gets
    // _loops = 4, which gives it a finite end.
    if (toEnd && _loops < 0) _loops = static_cast<int>(std::min<std::int64_t>(_loop + 1, 1 << 30));
    const std::int64_t loops = EffectiveLoops();
    if (toEnd) _elapsed = Span();
    const double local = std::max(0.0, _elapsed - _delay);

    // Counts the loops already over. With delay 1, duration 2 and time 6, local is 5 and target 2:
    // loops 0 and 1 are shown at their ends, then loop 2 at position 1.
    std::int64_t target = loops;
    if (!toEnd && _duration > 0.0) {
        const double passed = std::floor(local / _duration);
        if (loops < 0 || passed < static_cast<double>(loops)) {
            target = static_cast<std::int64_t>(passed);
        }
    }

    while (_loop < target) {
        Render(_duration, _loop, true);
        if (Stopped()) return _complete;
        ++_loop;
        if (_loop == loops) {
            Finish();
            return true;
        }
        Run(_onStepComplete);
        if (Stopped()) return _complete;
        BeginLoop(_loop);
        if (Stopped()) return _complete;
    }

    const double position =
        std::clamp(local - static_cast<double>(_loop) * _duration, 0.0, _duration);
    Render(position, _loop, true);
    if (Stopped()) return _complete;
    Run(_onUpdate);
    return _complete;
}

// _complete is set before the callbacks, so they see a finished tween. A Complete call from one of
// them only leaves a flag, and the kill follows once all have run.
void TweenBase::Finish() {
    _complete = true;
    _elapsed = Span();
    _finishing = true;
    Run(_onUpdate);
    if (!_killed) Run(_onStepComplete);
    if (!_killed) Run(_onComplete);
    _finishing = false;
    if (_killWhenFinished) {
        _killWhenFinished = false;
        Kill();
    }
}

void TweenBase::ShowAt(double time) {
    if (_killed || !_started) return;
    const std::int64_t loops = std::max<std::int64_t>(1, EffectiveLoops());
    const double local = std::clamp(time - _delay, 0.0, _duration * static_cast<double>(loops));
    std::int64_t loop = 0;
    if (_duration > 0.0) {
        // The exact end belongs to the last loop: at local 6 with three loops of 2 seconds, loop 3
        // becomes 2 and the position is 2, not 0.
        loop = std::min(static_cast<std::int64_t>(std::floor(local / _duration)), loops - 1);
    }
    const double position =
        std::clamp(local - static_cast<double>(loop) * _duration, 0.0, _duration);
    Render(position, loop, false);
}

// _started stays set, so the next pass keeps the start values and does not run OnStart again.
void TweenBase::ResetPass() {
    _elapsed = 0.0;
    _loop = 0;
    _complete = false;
    OnResetPass();
}

bool TweenBase::IsAncestorOf(const TweenBase* other) const {
    for (auto node = other ? other->_parent.lock() : nullptr; node; node = node->_parent.lock()) {
        if (node.get() == this) return true;
    }
    return false;
}

void TweenBase::Release() {
    _killed = true;
    _playing = false;
    _onStart = nullptr;
    _onUpdate = nullptr;
    _onStepComplete = nullptr;
    _onComplete = nullptr;
    _onKill = nullptr;
}

}  // namespace platform

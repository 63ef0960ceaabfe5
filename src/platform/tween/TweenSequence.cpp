/*
 * Keeps steps sorted by start time and moves a cursor over them, giving each nested tween the
 * sequence's time minus the step's start. The builder methods place steps and stretch _duration;
 * playback then comes in through Render and BeginLoop, which turn loop positions into calls to
 * Seek. Forward moves with callbacks go in stages from mark to mark, while other moves only show
 * states. Once nested, a tween is driven, reset, killed and released through its sequence.
 */
#include "platform/tween/TweenSequence.h"

#include <algorithm>
#include <utility>

#include "platform/tween/TweenManager.h"

namespace platform {

SequencePtr TweenSequence::Create() {
    SequencePtr sequence(new TweenSequence());
    TweenManager::Add(sequence);
    return sequence;
}

// _lastStart takes the old end before AddTween moves it, so a following Join starts beside this
// tween.
SequencePtr TweenSequence::Append(std::shared_ptr<TweenBase> tween) {
    if (Accepts(tween)) {
        _lastStart = _duration;
        AddTween(_duration, std::move(tween));
    }
    return Me();
}

SequencePtr TweenSequence::Join(std::shared_ptr<TweenBase> tween) {
    if (Accepts(tween)) AddTween(_lastStart, std::move(tween));
    return Me();
}

SequencePtr TweenSequence::Insert(float time, std::shared_ptr<TweenBase> tween) {
    if (Accepts(tween)) AddTween(std::max(0.0f, time), std::move(tween));
    return Me();
}

// No step is stored, only a longer timeline: at length 3, an interval of 2 puts the next Append at
// 5, but a Join at 3.
SequencePtr TweenSequence::AppendInterval(float seconds) {
    if (IsActive()) {
        _lastStart = _duration;
        _duration += std::max(0.0f, seconds);
    }
    return Me();
}

// Shifting every start by the same amount keeps the steps sorted.
SequencePtr TweenSequence::PrependInterval(float seconds) {
    if (IsActive() && seconds > 0.0f) {
        for (Step& step : _steps) step.start += seconds;
        _lastStart += seconds;
        _duration += seconds;
    }
    return Me();
}

SequencePtr TweenSequence::AppendCallback(TweenCallback fn) {
    if (IsActive()) AddStep({_duration, nullptr, std::move(fn), false}, _duration);
    return Me();
}

// A time past the current end lengthens the loop up to the callback.
SequencePtr TweenSequence::InsertCallback(float time, TweenCallback fn) {
    const double start = std::max(0.0f, time);
    if (IsActive()) AddStep({start, nullptr, std::move(fn), false}, start);
    return Me();
}

// The ancestor check prevents cycles, in which sequences would own each other and walks up the
// parents would not end.
bool TweenSequence::Accepts(const std::shared_ptr<TweenBase>& tween) const {
    return IsActive() && tween && tween.get() != this && tween->IsActive() && !tween->IsNested() &&
           !tween->IsAncestorOf(this);
}

void TweenSequence::AddTween(double start, std::shared_ptr<TweenBase> tween) {
    // The parent is set before Span is read: only a nested endless tween counts as one loop,
    // otherwise the step's end would be ENDLESS. The link is weak because the sequence already
    // owns the tween.
    tween->_parent = weak_from_this();
    const double end = start + tween->Span();
    AddStep({start, std::move(tween), nullptr, false}, end);
}

void TweenSequence::AddStep(Step step, double end) {
    // upper_bound lands after equal starts, so ties keep the order in which they were added.
    auto at = std::upper_bound(_steps.begin(), _steps.end(), step.start,
                               [](double start, const Step& s) { return start < s.start; });
    _steps.insert(at, std::move(step));
    _duration = std::max(_duration, end);
}

void TweenSequence::Startup() {
    _cursor = 0.0;
}

// A backward loop mirrors the position: with duration 5, position 1 shows time 4.
void TweenSequence::Render(double position, std::int64_t loop, bool fire) {
    const bool backward = IsBackward(loop);
    Seek(backward ? _duration - position : position, fire && !backward);
}

void TweenSequence::BeginLoop(std::int64_t loop) {
    if (_loopType == LoopType::Yoyo) {
        // A backward loop starts where the forward one ended.
        if (!IsBackward(loop)) ResetSteps();
        return;
    }
    // The rewind has to come before the reset, which zeroes the cursor; after that Seek would no
    // longer see a move backwards and would skip steps that had ended.
    Seek(0.0, false);
    ResetSteps();
}

void TweenSequence::OnResetPass() {
    ResetSteps();
}

void TweenSequence::Seek(double time, bool fire) {
    const double from = _cursor;
    if (time < from) {
        SeekBack(from, time);
        return;
    }
    if (!fire) {
        _cursor = time;
        Pass(from, time, false);
        return;
    }
    // One update may span several steps: it moves from one start or end of a
    // step to the next, so that tweens end and callbacks run in timeline
    // order rather than in the order of the steps' starts.
    double stage = from;
    // Going from 0 to 2 with a tween ending at 1 and a callback at 1.5, the stages are 1, 1.5 and
    // 2. When time equals the cursor one pass still runs, so steps at 0 are reached even by an
    // update of zero length.
    for (;;) {
        const double next = NextMark(stage, time);
        _cursor = next;
        Pass(from, next, true);
        if (Stopped() || next >= time) return;
        stage = next;
    }
}

// Marks must lie strictly after `after`, so each stage moves on and the loop in Seek ends.
double TweenSequence::NextMark(double after, double limit) const {
    double next = limit;
    for (const Step& step : _steps) {
        if (step.start > after && step.start < next) next = step.start;
        if (step.tween) {
            const double end = step.start + step.tween->Span();
            if (end > after && end < next) next = end;
        }
    }
    return next;
}

void TweenSequence::Pass(double from, double time, bool fire) {
    // Indexed, and each step's parts copied out: a callback may add steps.
    for (std::size_t i = 0; i < _steps.size() && _steps[i].start <= time; ++i) {
        const double start = _steps[i].start;
        if (std::shared_ptr<TweenBase> tween = _steps[i].tween) {
            if (fire) {
                // The time is absolute, so repeating this at each stage adds nothing twice, and a
                // completed tween ignores it.
                tween->AdvanceTo(time - start);
            } else if (start + tween->Span() >= from) {
                tween->ShowAt(time - start);
            }
        } else if (fire && !_steps[i].fired) {
            // Set before the call, so the step counts as run whatever the callback does.
            _steps[i].fired = true;
            TweenCallback fn = _steps[i].callback;
            if (fn) fn();
        }
        if (Stopped()) return;
    }
}

// If two tweens move the same value one after the other, a rewind to 0 must leave the first one's
// start value, so that one is shown last. ShowAt clamps the negative times of steps that start
// after `time`.
void TweenSequence::SeekBack(double from, double time) {
    _cursor = time;
    for (std::size_t i = _steps.size(); i-- > 0;) {
        if (i >= _steps.size()) continue;
        const double start = _steps[i].start;
        std::shared_ptr<TweenBase> tween = _steps[i].tween;
        if (!tween || start > from || start + tween->Span() < time) continue;
        tween->ShowAt(time - start);
        if (Stopped()) return;
    }
}

void TweenSequence::ResetSteps() {
    for (Step& step : _steps) {
        step.fired = false;
        if (step.tween) step.tween->ResetPass();
    }
    _cursor = 0.0;
}

// Works on a copy because OnKill callbacks run here and _steps may be cleared by Release
// meanwhile.
void TweenSequence::OnKilled() {
    const std::vector<Step> steps = _steps;
    for (const Step& step : steps) {
        if (step.tween) step.tween->Kill();
    }
}

// Passed on by hand because TweenManager::Update takes nested tweens off its own list.
void TweenSequence::Release() {
    TweenBase::Release();
    for (Step& step : _steps) {
        if (step.tween) step.tween->Release();
    }
    _steps.clear();
}

}  // namespace platform

/*
 * Animates floats, vectors and colours through getter and setter callbacks. The factories build a
 * ValueTween or a PositionShake and pass it through Register, which adds it to TweenManager before
 * the caller gets it. Render then turns a time within a loop into eased progress and calls the
 * virtual Apply, where the concrete tween computes its value and writes it.
 */
#include "platform/tween/Tween.h"

#include <utility>

#include "platform/tween/PositionShake.h"
#include "platform/tween/TweenManager.h"

namespace platform {

namespace {

// Component-wise arithmetic of the animated value kinds. Mix gives `a` at
// t = 0 and `b` at t = 1 exactly.
float Mix(float a, float b, float t) {
    // The shorter a + (b - a) * t can miss b: from 1e8 to 1 in float, b - a rounds to -1e8 and the
    // end comes out as 0. An overshooting t extrapolates past a or b.
    return a * (1.0f - t) + b * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

float Add(float a, float b) {
    return a + b;
}
Vec2 Add(Vec2 a, Vec2 b) {
    return a + b;
}
Vec3 Add(Vec3 a, Vec3 b) {
    return a + b;
}
// No By takes a Color, but ValueTween<Color>::Startup still calls Add in its relative branch, so
// it needs this overload to compile.
Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Moves a value on by whole from-to spans, one for each Incremental loop already done.
float Shift(float value, float from, float to, float times) {
    return value + (to - from) * times;
}
Vec2 Shift(Vec2 value, Vec2 from, Vec2 to, float times) {
    return value + (to - from) * times;
}
Vec3 Shift(Vec3 value, Vec3 from, Vec3 to, float times) {
    return value + (to - from) * times;
}
Color Shift(Color value, Color from, Color to, float times) {
    return {Shift(value.r, from.r, to.r, times), Shift(value.g, from.g, to.g, times),
            Shift(value.b, from.b, to.b, times), Shift(value.a, from.a, to.a, times)};
}

// A tween of one value of kind T, to a fixed end or by a change.
template <class T>
class ValueTween final : public Tween {
  public:
    // `value` goes into both _end and _change because its meaning depends on `relative`; Startup
    // replaces _end for a relative tween.
    ValueTween(TweenGetter<T> getter, TweenSetter<T> setter, T value, bool relative, float duration)
        : Tween(duration),
          _getter(std::move(getter)),
          _setter(std::move(setter)),
          _end(value),
          _change(value),
          _relative(relative) {}

  protected:
    void Startup() override {
        if (!_getter || !_setter) return;
        _start = _getter();
        // Computed from the untouched _change, so running Startup again would not add up earlier
        // changes. Start 3 with change 2 ends at 5.
        if (_relative) _end = Add(_start, _change);
    }

    void Apply(float eased, std::int64_t loop) override {
        if (!_getter || !_setter) return;
        T value = Mix(_start, _end, eased);
        // From 0 to 10, loop 2 at eased 0.5 gives 5 + 10 * 2 = 25, so each loop carries on where
        // the one before it ended.
        if (_loopType == LoopType::Incremental && loop > 0) {
            value = Shift(value, _start, _end, static_cast<float>(loop));
        }
        _setter(value);
    }

    // Emptying the callbacks destroys whatever they captured, even while a caller still holds the
    // TweenPtr. Startup and Apply do nothing afterwards.
    void Release() override {
        Tween::Release();
        _getter = nullptr;
        _setter = nullptr;
    }

  private:
    TweenGetter<T> _getter;
    TweenSetter<T> _setter;
    T _start{};
    // The target for To; for By it is meaningful only after Startup.
    T _end;
    T _change;
    bool _relative;
};

template <class T>
TweenPtr Make(TweenGetter<T> getter, TweenSetter<T> setter, T value, bool relative,
              float duration) {
    return std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), value, relative,
                                           duration);
}

}  // namespace

Tween::Tween(float duration) {
    // The comparison is false for NaN, which becomes 0 like a negative duration. Render relies on
    // this to divide only by a positive number.
    _duration = duration > 0.0f ? duration : 0.0;
}

// The one way into TweenManager for the factories here; a tween that is only constructed is not
// registered.
TweenPtr Tween::Register(TweenPtr tween) {
    TweenManager::Add(tween);
    return tween;
}

TweenPtr Tween::To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), endValue, false, duration));
}

TweenPtr Tween::To(TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 endValue,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), endValue, false, duration));
}

TweenPtr Tween::To(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 endValue,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), endValue, false, duration));
}

TweenPtr Tween::To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color endValue,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), endValue, false, duration));
}

// The `true` marks the value as a change, so the end stays unknown until Startup has read the
// start.
TweenPtr Tween::By(TweenGetter<float> getter, TweenSetter<float> setter, float change,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), change, true, duration));
}

TweenPtr Tween::By(TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 change,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), change, true, duration));
}

TweenPtr Tween::By(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 change,
                   float duration) {
    return Register(Make(std::move(getter), std::move(setter), change, true, duration));
}

TweenPtr Tween::ShakePosition(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, float duration,
                              Vec3 strength, int vibrato, float randomness, bool snapping,
                              bool fadeOut) {
    return Register(std::make_shared<PositionShake>(std::move(getter), std::move(setter), duration,
                                                    strength, vibrato, randomness, snapping,
                                                    fadeOut));
}

// On an inactive tween the ease stays as it is, but the call still returns the tween so that a
// chain can go on.
TweenPtr Tween::SetEase(Ease ease) {
    if (IsActive()) _ease = ease;
    return Me();
}

TweenPtr Tween::SetEase(std::string_view easeName) {
    if (auto ease = ParseEase(easeName)) return SetEase(*ease);
    return Me();
}

// A zero duration counts as complete, which avoids 0 / 0. The flip comes before the ease, so a
// backward loop retraces the same curve: duration 2 at position 0.5 gives 0.25, flipped to 0.75,
// which OutQuad maps to 0.9375, the same as going forward at 1.5.
void Tween::Render(double position, std::int64_t loop, bool /*fire*/) {
    double progress = _duration > 0.0 ? position / _duration : 1.0;
    if (IsBackward(loop)) progress = 1.0 - progress;
    Apply(EaseValue(_ease, static_cast<float>(progress)), loop);
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenSettings.h"

namespace platform {

template <class T>
using TweenGetter = std::function<T()>;
template <class T>
using TweenSetter = std::function<void(T)>;

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// A running interpolation of one property, read through a getter and written
// through a setter, over Duration() seconds per loop along an ease curve
// (DEFAULT_EASE unless set). Timing, loops and callbacks are those of
// TweenBase. The tween is registered with TweenManager and playing when a
// factory returns it. A duration of 0 or less (or NaN) jumps to the end at
// the first update. A tween given an empty getter or setter keeps its timing
// and callbacks but reads and writes nothing. Main thread only.
//
//     Tween::To([&] { return group.alpha; }, [&](float a) { group.alpha = a; }, 0.0f, 0.3f)
//         ->SetEase(Ease::InQuad)
//         ->OnComplete([&] { group.SetActive(false); });
class Tween : public TweenSettings<Tween> {
  public:
    // From the value the getter returns when the tween starts (after its
    // delay) to `endValue`. The setter receives `endValue` exactly at the end.
    static TweenPtr To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue,
                       float duration);
    static TweenPtr To(TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 endValue,
                       float duration);
    static TweenPtr To(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 endValue,
                       float duration);
    static TweenPtr To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color endValue,
                       float duration);

    // From the start value to the start value plus `change` (a rotation by
    // Euler degrees added, a move by an offset).
    static TweenPtr By(TweenGetter<float> getter, TweenSetter<float> setter, float change,
                       float duration);
    static TweenPtr By(TweenGetter<Vec2> getter, TweenSetter<Vec2> setter, Vec2 change,
                       float duration);
    static TweenPtr By(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, Vec3 change,
                       float duration);

    // Shakes a position about its origin (the getter's value when the shake
    // starts) for `duration` seconds: `vibrato` shakes per second, each to a
    // point in a random direction, scaled per axis by `strength` (so no
    // offset leaves -|strength|..|strength| on any axis). Each shake heads
    // back roughly the opposite way, turned by up to ±`randomness` degrees;
    // in the xy plane, while z, when its strength is not 0, swings to the
    // other side by a random depth. With `fadeOut` the offsets shrink
    // linearly to nothing at the end; `snapping` rounds every value set while
    // shaking to whole units. The ease maps time onto the path; the shake
    // starts and ends exactly at the origin, which is also where it rests
    // whenever an overshooting ease leaves 0..1. Each Restart loop draws a new path. The random
    // directions come from TweenManager's seedable generator.
    static TweenPtr ShakePosition(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter,
                                  float duration, Vec3 strength, int vibrato = 10,
                                  float randomness = 90.0f, bool snapping = false,
                                  bool fadeOut = true);

    TweenPtr SetEase(Ease ease);
    // A curve by name ("OutQuad"); an unknown name leaves the ease unchanged.
    TweenPtr SetEase(std::string_view easeName);
    Ease GetEase() const { return _ease; }

  protected:
    explicit Tween(float duration);

    // Sets the property for eased progress `eased` (0 at the start value, 1 at
    // the end value) of loop number `loop`.
    virtual void Apply(float eased, std::int64_t loop) = 0;

    // Registers a new tween with TweenManager and hands it back.
    static TweenPtr Register(TweenPtr tween);

  private:
    void Render(double position, std::int64_t loop, bool fire) final;

    Ease _ease = DEFAULT_EASE;
};

}  // namespace platform

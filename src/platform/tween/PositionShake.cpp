/*
 * Shakes a position along a random zigzag about the point where it started. Startup reads that
 * origin and draws the waypoint offsets, BeginLoop may redraw them, and Apply turns eased progress
 * into a place on the path and hands origin plus offset to the setter.
 */
#include "platform/tween/PositionShake.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/tween/TweenManager.h"

namespace platform {

PositionShake::PositionShake(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, float duration,
                             Vec3 strength, int vibrato, float randomness, bool snapping,
                             bool fadeOut)
    : Tween(duration),
      _getter(std::move(getter)),
      _setter(std::move(setter)),
      _strength(strength),
      _vibrato(vibrato),
      _randomness(randomness),
      _snapping(snapping),
      _fadeOut(fadeOut) {}

void PositionShake::Startup() {
    // The path is drawn even without accessors, so _path holds at least two points from here on,
    // as the index arithmetic in Apply needs.
    if (_getter && _setter) _origin = _getter();
    DrawPath();
}

void PositionShake::BeginLoop(std::int64_t /*loop*/) {
    // A Yoyo loop keeps the path, so the way back retraces the way out.
    if (_loopType != LoopType::Yoyo) DrawPath();
}

// Duration 0.5 with vibrato 10 gives 5 shakes and 6 points; the loop fills points 1 to 4 and
// leaves both ends at zero. A vibrato of 0 or less leaves two zero points, so the position holds
// still. The order of the RandomValue calls decides which path a seed produces.
void PositionShake::DrawPath() {
    // At least one excursion for any shake that vibrates at all.
    const long shakes =
        _vibrato <= 0 ? 1 : std::max(2L, std::lround(_duration * static_cast<double>(_vibrato)));
    _path.assign(static_cast<std::size_t>(shakes) + 1, Vec3{});
    double angle = TweenManager::RandomValue() * 360.0;
    float side = TweenManager::RandomValue() < 0.5f ? 1.0f : -1.0f;
    for (long k = 1; k < shakes; ++k) {
        // With randomness 90, a draw of 0.75 turns the heading by 180 + 45 = 225 degrees.
        if (k > 1) angle += 180.0 + (TweenManager::RandomValue() * 2.0 - 1.0) * _randomness;
        const double radians = angle * std::numbers::pi / 180.0;
        const float fade =
            _fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(shakes) : 1.0f;
        const float depth = TweenManager::RandomValue();
        _path[static_cast<std::size_t>(k)] = {
            static_cast<float>(std::cos(radians)) * _strength.x * fade,
            static_cast<float>(std::sin(radians)) * _strength.y * fade,
            side * depth * _strength.z * fade};
        side = -side;
    }
}

void PositionShake::Apply(float eased, std::int64_t /*loop*/) {
    if (!_getter || !_setter) return;
    // The ease may overshoot (Back, Elastic): past either end the shake rests
    // at the origin.
    if (!(eased > 0.0f) || !(eased < 1.0f)) {
        // Not rounded even when snapping, so the shake ends on the exact origin.
        _setter(_origin);
        return;
    }
    const std::size_t shakes = _path.size() - 1;
    const float along = eased * static_cast<float>(shakes);
    // Just below 1, the float product can round up to `shakes`; the cap keeps index + 1 inside the
    // path. With 5 shakes, eased 0.5 gives along 2.5: halfway from point 2 to point 3.
    const std::size_t index = std::min(static_cast<std::size_t>(along), shakes - 1);
    const Vec3 offset = Lerp(_path[index], _path[index + 1], along - static_cast<float>(index));
    Vec3 position = _origin + offset;
    if (_snapping)
        position = {std::round(position.x), std::round(position.y), std::round(position.z)};
    _setter(position);
}

void PositionShake::Release() {
    Tween::Release();
    _getter = nullptr;
    _setter = nullptr;
}

}  // namespace platform

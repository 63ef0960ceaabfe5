#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/tween/Tween.h"

namespace platform {

// The tween behind Tween::ShakePosition (see there for the contract): a path
// of waypoint offsets about the origin, one per shake, walked in straight
// lines; the first and last waypoints are the origin itself. Main thread
// only.
class PositionShake final : public Tween {
  public:
    PositionShake(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, float duration, Vec3 strength,
                  int vibrato, float randomness, bool snapping, bool fadeOut);

  protected:
    void Startup() override;
    void BeginLoop(std::int64_t loop) override;
    void Apply(float eased, std::int64_t loop) override;
    void Release() override;

  private:
    void DrawPath();

    TweenGetter<Vec3> _getter;
    TweenSetter<Vec3> _setter;
    Vec3 _strength;
    int _vibrato;
    float _randomness;
    bool _snapping;
    bool _fadeOut;
    Vec3 _origin;
    std::vector<Vec3> _path;
};

}  // namespace platform

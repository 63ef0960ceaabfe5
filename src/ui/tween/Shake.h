// An endless shake of its own object's local position while it is enabled:
// `duration`-second shakes of `strength` units with `vibrato` shakes a second
// and `randomness` degrees of turn, without snapping or fading, one after
// another. Its tweens are identified by the component. Disabled, it kills
// them and puts the object back where the shaking began, so that enabling it
// again shakes about the same place. main thread
#pragma once

#include "platform/math/Vector.h"
#include "platform/scene/Component.h"

namespace ui {

class Shake : public platform::Component {
  public:
    float duration = 0.5f;
    float strength = 1.0f;
    int vibrato = 10;
    float randomness = 90.0f;

    ~Shake() override;

  protected:
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    platform::Vec3 _rest;
};

}  // namespace ui

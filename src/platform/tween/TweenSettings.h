#pragma once

#include <memory>
#include <utility>

#include "platform/tween/TweenBase.h"
#include "platform/tween/TweenId.h"

namespace platform {

// The fluent settings of a tween kind `Self`: each returns the tween's own
// handle so that calls chain and the result can be kept. Main thread only.
template <class Self>
class TweenSettings : public TweenBase {
  public:
    // Every setter does nothing on a killed tween. Delay and loops are read
    // as the tween plays; a tween in a sequence must have them before it is
    // added.
    std::shared_ptr<Self> SetId(TweenId id) {
        if (IsActive()) _id = std::move(id);
        return Me();
    }
    std::shared_ptr<Self> SetTarget(const void* target) {
        if (IsActive()) _target = target;
        return Me();
    }
    // Seconds to wait before the first loop; negative or NaN counts as 0.
    std::shared_ptr<Self> SetDelay(float seconds) {
        if (IsActive()) _delay = seconds > 0.0f ? seconds : 0.0;
        return Me();
    }
    // `loops` of 1 or more, or -1 for endless; anything else counts as 1.
    std::shared_ptr<Self> SetLoops(int loops, LoopType type = LoopType::Restart) {
        if (IsActive()) {
            _loops = loops >= 1 || loops == -1 ? loops : 1;
            _loopType = type;
        }
        return Me();
    }
    // Advance by the unscaled frame delta, so that a time scale of 0 does not
    // stop it.
    std::shared_ptr<Self> SetUnscaled(bool unscaled = true) {
        if (IsActive()) _unscaled = unscaled;
        return Me();
    }
    std::shared_ptr<Self> Pause() {
        _playing = false;
        return Me();
    }
    std::shared_ptr<Self> Play() {
        if (IsActive()) _playing = true;
        return Me();
    }
    // Each callback setter replaces the previous callback of that kind.
    std::shared_ptr<Self> OnStart(TweenCallback fn) { return Set(_onStart, std::move(fn)); }
    std::shared_ptr<Self> OnUpdate(TweenCallback fn) { return Set(_onUpdate, std::move(fn)); }
    std::shared_ptr<Self> OnStepComplete(TweenCallback fn) {
        return Set(_onStepComplete, std::move(fn));
    }
    std::shared_ptr<Self> OnComplete(TweenCallback fn) { return Set(_onComplete, std::move(fn)); }
    std::shared_ptr<Self> OnKill(TweenCallback fn) { return Set(_onKill, std::move(fn)); }

  protected:
    TweenSettings() = default;
    std::shared_ptr<Self> Me() { return std::static_pointer_cast<Self>(shared_from_this()); }

  private:
    std::shared_ptr<Self> Set(TweenCallback& slot, TweenCallback fn) {
        if (IsActive()) slot = std::move(fn);
        return Me();
    }
};

}  // namespace platform

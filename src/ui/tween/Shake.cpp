/*
 * Starts a looping shake on activation and finds it again by its id, the component itself, to kill
 * it on deactivation or destruction.
 */
#include "ui/tween/Shake.h"

#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace ui {

Shake::~Shake() {
    platform::TweenManager::Kill(this);
}

void Shake::OnActivate() {
    platform::Transform* t = &transform();
    // Read before the shake starts, while the position is still undisturbed.
    _rest = t->LocalPosition();
    platform::Tween::ShakePosition([t] { return t->LocalPosition(); },
                                   [t](platform::Vec3 p) { t->SetLocalPosition(p); }, duration,
                                   {strength, strength, 0.0f}, vibrato, randomness,
                                   /*snapping=*/false, /*fadeOut=*/false)
        ->SetLoops(-1, platform::LoopType::Restart)
        ->SetId(this);
}

void Shake::OnDeactivate() {
    platform::TweenManager::Kill(this);
    // Must follow the kill, or the shake could move the object off again.
    transform().SetLocalPosition(_rest);
}

}  // namespace ui

/*
 * Builds a relative turn about z; x and y of the vectors are not used. From 30 degrees, a value.z
 * of 90 ends at 120.
 */
#include "ui/tween/RotateTween.h"

#include "platform/scene/Transform.h"

namespace ui {

void RotateTween::BuildTween() {
    auto* t = Find<platform::Transform>();
    if (!t) {
        Keep(nullptr);
        return;
    }
    if (_overrideOrigin) t->SetRotation(origin.z);
    Keep(platform::Tween::By([t] { return t->LocalRotation(); },
                             [t](float degrees) { t->SetLocalRotation(degrees); }, value.z, _time));
}

void RotateTween::SetUp() {
    TweenBehaviour::SetUp();
    // An endless loop never completes, so only a kill ends it.
    if (loop && tween()) tween()->SetLoops(-1, platform::LoopType::Restart);
}

}  // namespace ui

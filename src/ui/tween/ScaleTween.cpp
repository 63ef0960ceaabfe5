/*
 * Builds a tween of the local scale from whatever scale the object has; without a Transform an
 * earlier tween is still dropped.
 */
#include "ui/tween/ScaleTween.h"

#include "platform/scene/Transform.h"

namespace ui {

void ScaleTween::BuildTween() {
    auto* t = Find<platform::Transform>();
    if (!t) {
        Keep(nullptr);
        return;
    }
    if (_overrideOrigin) t->SetLocalScale(origin);
    Keep(platform::Tween::To([t] { return t->LocalScale(); },
                             [t](platform::Vec3 s) { t->SetLocalScale(s); }, value, _time));
}

}  // namespace ui

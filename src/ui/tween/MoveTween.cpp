/*
 * Builds a position tween in one of two spaces, with the jump to the origin made in that same
 * space.
 */
#include "ui/tween/MoveTween.h"

#include "platform/scene/Transform.h"

namespace ui {

void MoveTween::BuildTween() {
    auto* t = Find<platform::Transform>();
    if (!t) {
        Keep(nullptr);
        return;
    }
    // Under an unrotated, unscaled parent at x = 100, a value of x = 5 ends at world x 105 when
    // local, else at 5.
    if (local) {
        if (_overrideOrigin) t->SetLocalPosition(origin);
        Keep(platform::Tween::To([t] { return t->LocalPosition(); },
                                 [t](platform::Vec3 p) { t->SetLocalPosition(p); }, value, _time));
    } else {
        if (_overrideOrigin) t->SetPosition(origin);
        Keep(platform::Tween::To([t] { return t->Position(); },
                                 [t](platform::Vec3 p) { t->SetPosition(p); }, value, _time));
    }
}

}  // namespace ui

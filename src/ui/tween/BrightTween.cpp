/*
 * Builds a brightness tween whose getter and setter hold the bare flare pointer, so the flare must
 * stay alive as long as the tween runs.
 */
#include "ui/tween/BrightTween.h"

#include "platform/ui/Flare.h"

namespace ui {

void BrightTween::BuildTween() {
    auto* flare = Find<platform::Flare>();
    if (!flare) {
        Keep(nullptr);
        return;
    }
    if (_overrideOrigin) flare->brightness = origin;
    Keep(platform::Tween::To([flare] { return flare->brightness; },
                             [flare](float b) { flare->brightness = b; }, value, _time));
}

}  // namespace ui

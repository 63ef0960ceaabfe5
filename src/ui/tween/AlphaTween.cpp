/*
 * Looks for something to fade in a fixed order and hands Keep the fade it builds, or null when
 * nothing is found, which still drops the tween of an earlier build.
 */
#include "ui/tween/AlphaTween.h"

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "util/Alpha.h"

namespace ui {

namespace {

// A button without a target graphic falls back to the Image on its own object; a null result sends
// BuildTween on to plain images and texts.
platform::Graphic* ButtonPicture(platform::Button* button) {
    if (!button) return nullptr;
    if (button->targetGraphic) return button->targetGraphic;
    return button->gameObject().GetComponent<platform::Image>();
}

}  // namespace

void AlphaTween::BuildTween() {
    if (auto* group = Find<platform::CanvasGroup>()) {
        if (_overrideOrigin) group->alpha = origin;
        Keep(util::Alpha::Fade(group, value, _time));
        return;
    }
    platform::Graphic* graphic = ButtonPicture(Find<platform::Button>());
    if (!graphic) graphic = Find<platform::Image>();
    if (!graphic) graphic = Find<platform::Text>();
    if (!graphic) {
        Keep(nullptr);
        return;
    }
    if (_overrideOrigin) graphic->color.a = origin;
    Keep(util::Alpha::Fade(graphic, value, _time));
}

}  // namespace ui

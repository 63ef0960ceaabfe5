/*
 * Gives the song card a vertical slide, using the inherited MoveTo, and a fade of its whole canvas
 * group.
 */
#include "ui/SongTweenGroupButton.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "util/Alpha.h"

namespace ui {

void SongTweenGroupButton::FadeGroup(float value) {
    // Without a movePart or a CanvasGroup the fade is skipped.
    platform::CanvasGroup* group =
        movePart ? movePart->gameObject().GetComponent<platform::CanvasGroup>() : nullptr;
    if (!group) return;
    util::Alpha::Fade(group, value, DURATION)->SetTarget(this);
}

void SongTweenGroupButton::Select() {
    MoveTo(1, 40.0f);
    FadeGroup(1.0f);
}

void SongTweenGroupButton::Unselect() {
    MoveTo(1, 0.0f);
    FadeGroup(alpha);
}

}  // namespace ui

/*
 * Slides a mode card sideways and fades its picture and labels together when the choice changes.
 * Select and Unselect differ only in the end values they pass to MoveTo and FadeCard, and all the
 * tweens carry the button as their target.
 */
#include "ui/ModeTweenButton.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "util/Alpha.h"

namespace ui {

namespace {

// The card dims whole, as the song card's canvas group dims it: its picture
// and the labels on it (its title) alike.
void FadeCard(platform::RectTransform* part, float alpha, const void* target) {
    if (!part) return;
    // A part without its own Image still gets its labels faded.
    if (auto* picture = part->gameObject().GetComponent<platform::Image>())
        util::Alpha::Fade(picture, alpha, ModeTweenButton::DURATION)->SetTarget(target);
    for (platform::Text* label : part->gameObject().GetComponentsInChildren<platform::Text>(true))
        util::Alpha::Fade(label, alpha, ModeTweenButton::DURATION)->SetTarget(target);
}

}  // namespace

void ModeTweenButton::OnCreate() {
    groupId = GroupId::Mode;
}

// The axis is a parameter because the song button moves its card along y with the same tween.
void ModeTweenButton::MoveTo(int axis, float value) {
    platform::RectTransform* part = movePart;
    if (!part) return;
    platform::Tween::To(
        [part, axis] {
            const platform::Vec2 p = part->AnchoredPosition();
            return axis == 0 ? p.x : p.y;
        },
        [part, axis](float v) {
            // The position is read afresh at each step and only one coordinate replaced, so the
            // other axis keeps whatever value it has meanwhile.
            platform::Vec2 p = part->AnchoredPosition();
            (axis == 0 ? p.x : p.y) = v;
            part->SetAnchoredPosition(p);
        },
        value, DURATION)
        ->SetTarget(this);
}

void ModeTweenButton::Select() {
    MoveTo(0, 10.0f);
    FadeCard(movePart, 1.0f, this);
}

void ModeTweenButton::Unselect() {
    MoveTo(0, -40.0f);
    FadeCard(movePart, alpha, this);
}

}  // namespace ui

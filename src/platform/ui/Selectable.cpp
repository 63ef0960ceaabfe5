/*
 * Tracks whether a pointer is over or pressing a control and tints its target graphic to match.
 * Pointer handlers only set flags and call ApplyTint, which derives the colour afresh from those
 * flags and IsInteractable.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace platform {

// The hover and press flags are not copied, so a copy starts untouched by the pointer.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      transition(other.transition),
      colors(other.colors) {}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableFor(gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _hovered = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _hovered = false;
    ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable, so a control disabled during a press does not stay
    // pressed.
    _pressed = false;
    ApplyTint();
}

void Selectable::OnFrame() {
    // Interactability can change through a public field or a canvas group without a pointer event,
    // so the tint is checked each frame.
    ApplyTint();
}

void Selectable::OnDeactivate() {
    _hovered = false;
    _pressed = false;
    ApplyTint();
}

void Selectable::OnCloned(const CloneMap& map) {
    targetGraphic = map.Map(targetGraphic);
}

void Selectable::ApplyTint() {
    if (transition != Transition::ColorTint || !targetGraphic) return;
    Color tint = colors.normal;
    if (!IsInteractable()) {
        tint = colors.disabled;
    } else if (_pressed) {
        tint = colors.pressed;
    } else if (_hovered) {
        tint = colors.highlighted;
    }
    targetGraphic->SetTint(tint);
}

}  // namespace platform

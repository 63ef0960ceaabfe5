/*
 * Keeps a value and a handle size, both held to 0..1, and shows them by setting the handle's
 * anchors within its parent rect. Pointer input takes the opposite path: UpdateDrag turns a screen
 * position into a value and passes it to SetValue, which redraws the handle and notifies
 * listeners. OnPointerDown must run before the drag, as it stores the grab offset that UpdateDrag
 * subtracts.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Scrollbar::SetSize(float size) {
    if (std::isnan(size)) return;
    _size = std::clamp(size, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // An unchanged value ends here, so repeated writes neither redraw nor notify.
    if (clamped == _value) return;
    _value = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(_value);
}

void Scrollbar::OnActivate() {
    UpdateVisuals();
}

void Scrollbar::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    handleRect = map.Map(handleRect);
}

void Scrollbar::UpdateVisuals() {
    if (!handleRect) return;
    const bool horizontal = Horizontal(direction);
    const float v = Reversed(direction) ? 1.0f - _value : _value;
    Vec2 min{0.0f, 0.0f};
    Vec2 max{1.0f, 1.0f};
    // With size 0.2 and value 0.5 the handle spans 0.4 to 0.6; at value 1 it spans 0.8 to 1. The
    // other axis keeps 0..1 and fills the area.
    Along(min, horizontal) = v * (1.0f - _size);
    Along(max, horizontal) = v * (1.0f - _size) + _size;
    handleRect->SetAnchors(min, max);
}

RectTransform* Scrollbar::Area() const {
    if (!handleRect || !handleRect->gameObject().parent()) return nullptr;
    return dynamic_cast<RectTransform*>(&handleRect->gameObject().parent()->transform());
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Cleared first, so that a press outside the handle centres it on the pointer instead of using
    // an earlier grab point.
    _offset = {};
    RectTransform* area = Area();
    if (!area) return;
    if (handleRect->ContainsScreenPoint(data.position)) {
        const auto local = area->ScreenToLocal(data.position);
        if (!local) return;
        const auto corners = handleRect->GetWorldCorners();
        // Corners 0 and 2 are opposite, so their midpoint is the centre.
        const Vec2 centre = area->InverseTransformPoint((corners[0] + corners[2]) * 0.5f).xy();
        _offset = *local - centre;
        return;
    }
    UpdateDrag(data);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) {
    // Dragging starts at the first movement, without a dead distance.
    data.useDragThreshold = false;
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(data);
}

void Scrollbar::UpdateDrag(const PointerEventData& data) {
    RectTransform* area = Area();
    if (!area) return;
    const auto local = area->ScreenToLocal(data.position);
    if (!local) return;
    const bool horizontal = Horizontal(direction);
    const Rect r = area->GetRect();
    const float length = horizontal ? r.width : r.height;
    const float handle = length * _size;
    const float remaining = length - handle;
    // A handle that fills the area has no room to move, and the division below needs a positive
    // length.
    if (remaining <= 0.0f) return;
    Vec2 cursor = *local - _offset;
    const float start = (horizontal ? r.x : r.y) + handle * 0.5f;
    // In an area 200 long with size 0.2 the handle is 40 and 160 remain. A cursor 100 from the low
    // edge gives (100 - 20) / 160 = 0.5.
    const float t = std::clamp((Along(cursor, horizontal) - start) / remaining, 0.0f, 1.0f);
    SetValue(Reversed(direction) ? 1.0f - t : t);
}

}  // namespace platform

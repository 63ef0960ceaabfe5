/*
 * Turns pointer positions into a value, and the value into anchors on the fill and the handle. A
 * press or drag goes through UpdateDrag to a fraction of the track, then through
 * SetNormalizedValue to Set, which clamps, stores, draws and announces the value in that order.
 * The range setters also go through Set, then redraw, because the drawn position depends on the
 * limits too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// The centre of `rt`'s rect in `space`'s local coordinates.
Vec2 CentreIn(RectTransform& rt, RectTransform& space) {
    const auto corners = rt.GetWorldCorners();
    const Vec3 centre = (corners[0] + corners[2]) * 0.5f;
    return space.InverseTransformPoint(centre).xy();
}

}  // namespace

void Slider::SetMinValue(float v) {
    _minValue = v;
    Set(_value, true);
    // Set returns early when the value still fits, but its place in the range has moved: 5 in 0 to
    // 10 is at 0.5, and at 0.75 once the minimum is -10.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    _maxValue = v;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range would divide zero by zero. Swapped limits still work: 4 between 10 and 0
    // gives -6 / -10 = 0.6.
    if (_maxValue == _minValue) return 0.0f;
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(_minValue, _maxValue, std::clamp(n, 0.0f, 1.0f)));
}

float Slider::ClampValue(float v) const {
    // std::clamp needs its lower bound first, so swapped limits are put in order.
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    // NaN passes through std::clamp and equals nothing, so the test for an unchanged value would
    // let it be stored.
    if (std::isnan(v)) return;
    const float clamped = ClampValue(v);
    if (clamped == _value) return;
    _value = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(_value);
}

void Slider::OnActivate() {
    UpdateVisuals();
}

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    // The copy constructor copies these pointers as they are, so they are mapped to the clone's
    // own rects here.
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

void Slider::UpdateVisuals() {
    const bool horizontal = Horizontal(direction);
    const float n = NormalizedValue();
    if (fillRect) {
        Vec2 min{0.0f, 0.0f};
        Vec2 max{1.0f, 1.0f};
        if (Reversed(direction)) {
            Along(min, horizontal) = 1.0f - n;
        } else {
            Along(max, horizontal) = n;
        }
        fillRect->SetAnchors(min, max);
    }
    if (handleRect) {
        Vec2 min{0.0f, 0.0f};
        Vec2 max{1.0f, 1.0f};
        Along(min, horizontal) = Along(max, horizontal) = Reversed(direction) ? 1.0f - n : n;
        handleRect->SetAnchors(min, max);
    }
}

RectTransform* Slider::ClickRect() const {
    // Anchors are fractions of the parent's rect, so the pointer is measured in that same rect.
    RectTransform* inner = handleRect ? handleRect : fillRect;
    if (!inner || !inner->gameObject().parent()) return nullptr;
    return dynamic_cast<RectTransform*>(&inner->gameObject().parent()->transform());
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    _offset = {};
    RectTransform* area = ClickRect();
    if (handleRect && area && handleRect->ContainsScreenPoint(data.position)) {
        if (const auto local = area->ScreenToLocal(data.position)) {
            // Kept for the whole drag: UpdateDrag subtracts it, so the handle does not jump to
            // centre itself on the pointer.
            _offset = *local - CentreIn(*handleRect, *area);
        }
        return;
    }
    UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(data);
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* area = ClickRect();
    if (!area) return;
    const auto local = area->ScreenToLocal(data.position);
    if (!local) return;
    const bool horizontal = Horizontal(direction);
    const Rect r = area->GetRect();
    const float start = horizontal ? r.x : r.y;
    const float length = horizontal ? r.width : r.height;
    if (length <= 0.0f) return;
    Vec2 cursor = *local - _offset;
    // With the track starting at -100 and 200 long, a cursor at 50 gives 150 / 200 = 0.75, or 0.25
    // when reversed.
    const float t = std::clamp((Along(cursor, horizontal) - start) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed(direction) ? 1.0f - t : t);
}

}  // namespace platform

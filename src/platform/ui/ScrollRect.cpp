/*
 * Moves a content rect inside a viewport and keeps linked scrollbars and listeners in step with
 * it. Drag and wheel input go through MoveContentTo, scrollbar and normalized input through
 * SetNormalizedAlong; both limit the target with Clamped, set the anchored position, refresh the
 * bars and then raise onValueChanged. The measurements behind this come from GetBounds, which puts
 * viewport and content in the space of the content's parent. Without content, or a parent with a
 * RectTransform, movement requests do nothing.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace platform {

namespace {

// Axis 0 is x, any other value is y. This overload returns a reference, so the per-axis loops can
// write through it.
float& Along(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

float Along(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

constexpr float EPSILON = 0.001f;

}  // namespace

// Links and drag state start empty, because the source's subscriptions call back into the source.
// The pointers still name the source's objects until OnCloned maps them.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      content(other.content),
      horizontal(other.horizontal),
      vertical(other.vertical),
      scrollSensitivity(other.scrollSensitivity),
      onValueChanged(other.onValueChanged),
      _viewport(other._viewport),
      _horizontalScrollbar(other._horizontalScrollbar),
      _verticalScrollbar(other._verticalScrollbar) {}

RectTransform* ScrollRect::Viewport() const {
    if (_viewport) return _viewport;
    // Null when the object's transform is not a RectTransform; callers check for that.
    return dynamic_cast<RectTransform*>(&transform());
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    _viewport = viewport;
    EnsureMask();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* scrollbar) {
    _horizontalScrollbar = scrollbar;
    _horizontalLink = Link(scrollbar, 0);
    UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* scrollbar) {
    _verticalScrollbar = scrollbar;
    _verticalLink = Link(scrollbar, 1);
    UpdateScrollbars();
}

Subscription ScrollRect::Link(Scrollbar* scrollbar, int axis) {
    if (!scrollbar) return {};
    // A bar moved by the user ends up in SetNormalizedAlong, which writes the position back
    // through UpdateScrollbars. That write is silent, so the two do not call each other without
    // end.
    return scrollbar->onValueChanged.Subscribe(
        [this, axis](float value) { SetNormalizedAlong(axis, value); });
}

void ScrollRect::EnsureMask() {
    RectTransform* view = Viewport();
    if (view && !view->gameObject().GetComponent<RectMask>()) {
        view->gameObject().AddComponent<RectMask>();
    }
}

void ScrollRect::OnFirstActive() {
    EnsureMask();
    UpdateScrollbars();
}

// Refreshing each frame picks up size or position changes made directly on the content or
// viewport, which bypass MoveContentTo.
void ScrollRect::OnFrame() {
    UpdateScrollbars();
}

void ScrollRect::OnDeactivate() {
    // A drag cut off by deactivation must begin anew: OnDrag ignores moves until the next
    // OnBeginDrag.
    _dragging = false;
}

void ScrollRect::OnCloned(const CloneMap& map) {
    // Content and viewport are mapped before the scrollbars, since the scrollbar setters measure
    // both at once. The setters also create the copy's own links.
    content = map.Map(content);
    _viewport = map.Map(_viewport);
    SetHorizontalScrollbar(map.Map(_horizontalScrollbar));
    SetVerticalScrollbar(map.Map(_verticalScrollbar));
}

RectTransform* ScrollRect::ContentParent() const {
    if (!content || !content->gameObject().parent()) return nullptr;
    return dynamic_cast<RectTransform*>(&content->gameObject().parent()->transform());
}

bool ScrollRect::GetBounds(Bounds& view, Bounds& contentBounds) {
    RectTransform* viewport = Viewport();
    RectTransform* parent = ContentParent();
    if (!viewport || !parent) return false;
    const auto box = [&](RectTransform& rt) {
        const auto corners = rt.GetWorldCorners();
        // Starting from a real corner rather than zero keeps the origin out of the box. Taking the
        // extremes of the corners gives an axis-aligned box even for a rotated rect.
        Bounds b{parent->InverseTransformPoint(corners[0]).xy(),
                 parent->InverseTransformPoint(corners[0]).xy()};
        for (const Vec3& c : corners) {
            const Vec2 p = parent->InverseTransformPoint(c).xy();
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
        }
        return b;
    };
    view = box(*viewport);
    contentBounds = box(*content);
    const Vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float viewSize = Along(view.max, axis) - Along(view.min, axis);
        const float contentSize = Along(contentBounds.max, axis) - Along(contentBounds.min, axis);
        // Content smaller than the view is widened about its pivot. With a view of 100, content of
        // 40 and a y pivot of 1, the missing 60 all goes below and the top edge stays put; a pivot
        // of 0.5 adds 30 on each side.
        if (contentSize < viewSize) {
            const float diff = viewSize - contentSize;
            const float p = axis == 0 ? pivot.x : pivot.y;
            Along(contentBounds.min, axis) -= diff * p;
            Along(contentBounds.max, axis) += diff * (1.0f - p);
        }
    }
    return true;
}

Vec2 ScrollRect::Clamped(Vec2 position) {
    Bounds view, bounds;
    if (!GetBounds(view, bounds)) return position;
    const Vec2 current = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float shift = Along(position, axis) - Along(current, axis);
        const float min = Along(bounds.min, axis) + shift;
        const float max = Along(bounds.max, axis) + shift;
        if (min > Along(view.min, axis)) {
            Along(position, axis) += Along(view.min, axis) - min;
        } else if (max < Along(view.max, axis)) {
            // GetBounds makes the content at least as large as the view, so closing a gap at one
            // end does not open one at the other.
            Along(position, axis) += Along(view.max, axis) - max;
        }
    }
    return position;
}

void ScrollRect::MoveContentTo(Vec2 position) {
    if (!content) return;
    const Vec2 current = content->AnchoredPosition();
    // A disabled axis ignores the request, but the clamping below still applies to it.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    position = Clamped(position);
    if (position == current) return;
    content->SetAnchoredPosition(position);
    // The bars are updated before the event, so listeners find them at the new position.
    UpdateScrollbars();
    onValueChanged.Invoke(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition() {
    Bounds view, bounds;
    if (!content || !GetBounds(view, bounds)) return {};
    Vec2 result;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = (Along(bounds.max, axis) - Along(bounds.min, axis)) -
                             (Along(view.max, axis) - Along(view.min, axis));
        const float offset = Along(view.min, axis) - Along(bounds.min, axis);
        if (hidden <= EPSILON) {
            // Nothing is hidden, so dividing would be meaningless. The result is 0 unless the
            // content sits below or left of its place by more than the tolerance.
            Along(result, axis) = offset > EPSILON ? 1.0f : 0.0f;
        } else {
            // With a view of 0..100 and content at -50..100, hidden is 50 and offset is 50, giving
            // 1: the top or right end is in view.
            Along(result, axis) = std::clamp(offset / hidden, 0.0f, 1.0f);
        }
    }
    return result;
}

// The axes are set one after the other, so a change of both raises onValueChanged twice, the first
// time with only x moved.
void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalizedAlong(0, position.x);
    SetNormalizedAlong(1, position.y);
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
    Bounds view, bounds;
    // NaN is refused here because std::clamp would let it through into the position.
    if (!content || std::isnan(value) || !GetBounds(view, bounds)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    const float hidden = (Along(bounds.max, axis) - Along(bounds.min, axis)) -
                         (Along(view.max, axis) - Along(view.min, axis));
    // With a view of 0..100, content 150 long and value 0.5, the content's low edge belongs at
    // -25. If it is at -50, the position grows by 25.
    const float wantedMin = Along(view.min, axis) - value * hidden;
    Vec2 position = content->AnchoredPosition();
    Along(position, axis) += wantedMin - Along(bounds.min, axis);
    // Only the axis asked for; the other keeps its place even if disabled.
    const Vec2 current = content->AnchoredPosition();
    position = Clamped(position);
    if (axis == 0) position.y = current.y;
    if (axis == 1) position.x = current.x;
    // Differences within the tolerance count as no move, so rounding in the conversion back and
    // forth raises no event.
    if (std::abs(Along(position, axis) - Along(current, axis)) <= EPSILON) return;
    content->SetAnchoredPosition(position);
    UpdateScrollbars();
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::UpdateScrollbars() {
    if (!content || (!_horizontalScrollbar && !_verticalScrollbar)) return;
    Bounds view, bounds;
    if (!GetBounds(view, bounds)) return;
    const Vec2 normalized = NormalizedPosition();
    const Vec2 contentSize = content->Size();
    const auto apply = [&](Scrollbar* bar, int axis) {
        if (!bar) return;
        const float viewSize = Along(view.max, axis) - Along(view.min, axis);
        const float size = axis == 0 ? contentSize.x : contentSize.y;
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        // Content that fits, or has no size, gives a full-length handle.
        bar->SetSize(size > 0.0f ? std::clamp(viewSize / size, 0.0f, 1.0f) : 1.0f);
        bar->SetValueWithoutNotify(axis == 0 ? normalized.x : normalized.y);
    };
    apply(_horizontalScrollbar, 0);
    apply(_verticalScrollbar, 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* parent = ContentParent();
    if (!isActiveAndEnabled() || !content || !parent) return;
    // From the press, so that the content stays under the finger, threshold
    // distance included.
    const auto local = parent->ScreenToLocal(data.pressPosition);
    if (!local) return;
    _pointerStart = *local;
    // Together with the pointer start this is the fixed reference for the whole drag.
    _contentStart = content->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* parent = ContentParent();
    if (!_dragging || !isActiveAndEnabled() || !parent) return;
    const auto local = parent->ScreenToLocal(data.position);
    if (!local) return;
    // The target is computed from the drag's start, not from the last position. A pointer that
    // runs 50 past an end must therefore come back 50 before the content moves again.
    MoveContentTo(_contentStart + (*local - _pointerStart));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!isActiveAndEnabled() || !content) return;
    Vec2 delta = data.scrollDelta;
    // With one axis enabled, a wheel movement mainly along the other is turned onto it: (3, 0)
    // becomes (0, 3) in a vertical list.
    if (vertical && !horizontal && std::abs(delta.x) > std::abs(delta.y)) delta = {0.0f, delta.x};
    if (horizontal && !vertical && std::abs(delta.y) > std::abs(delta.x)) delta = {delta.y, 0.0f};
    const Vec2 position = content->AnchoredPosition();
    MoveContentTo(
        {position.x - delta.x * scrollSensitivity, position.y - delta.y * scrollSensitivity});
}

}  // namespace platform

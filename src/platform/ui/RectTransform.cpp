/*
 * Computes UI rects from anchors, pivot and size delta, and converts points between local and
 * screen space. Rects are derived on demand from the parent chain and are not stored; only the
 * local position is, together with the reference point it was last shifted by. SyncSelfIn moves
 * the local position by the change in that reference, and everything that needs world coordinates
 * must sync the ancestors first, root downwards. Screen conversions then flip y by the canvas's
 * screen height.
 */
#include "platform/ui/RectTransform.h"

#include <typeinfo>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

RectTransform* RectTransform::Of(Transform& transform) {
    // The class is final, so its exact type says it all (cheaper than a cast
    // that searches the hierarchy, on every placement of every frame).
    return typeid(transform) == typeid(RectTransform) ? static_cast<RectTransform*>(&transform)
                                                      : nullptr;
}

const RectTransform* RectTransform::Of(const Transform& transform) {
    return typeid(transform) == typeid(RectTransform)
               ? static_cast<const RectTransform*>(&transform)
               : nullptr;
}

void RectTransform::SetAnchorMin(Vec2 v) {
    _anchorMin = v;
    SyncSelf();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    _anchorMax = v;
    SyncSelf();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    _anchorMin = min;
    _anchorMax = max;
    SyncSelf();
}

// A new pivot moves the reference point, and the sync shifts the local position equally, so the
// anchored position stays as it was.
void RectTransform::SetPivot(Vec2 v) {
    _pivot = v;
    SyncSelf();
}

Vec2 RectTransform::AnchoredPosition() const {
    // A pending sync moves the local position by (reference - applied), so
    // the anchored position is the same before and after it.
    return LocalPosition().xy() - _appliedReference;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Brings the applied reference up to date before the position is written. With a stale one,
    // the next sync would shift the new position again. At reference 50, a v of 10 stores 60,
    // which reads back as 60 - 50 = 10.
    SyncSelf();
    const Vec2 reference = ReferencePoint();
    SetLocalPosition({reference.x + v.x, reference.y + v.y, LocalPosition().z});
}

Vec2 RectTransform::Size() const {
    return SizeIn(ParentRect());
}

// The anchors' share of the parent plus the delta: a parent width of 800 with anchors 0.25 and
// 0.75 and a delta of -20 gives 400 - 20 = 380. When both anchors are equal, the size is the delta
// alone.
Vec2 RectTransform::SizeIn(const Rect& parent) const {
    return {parent.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x,
            parent.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y};
}

Rect RectTransform::GetRect() const {
    return RectIn(ParentRect());
}

Rect RectTransform::RectIn(const Rect& parent) const {
    const Vec2 size = SizeIn(parent);
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

// Solves SizeIn for the delta: size 600 in a parent 800 wide with anchors 0 and 1 stores -200. An
// axis other than 0 means y. No sync is needed for this object, as its reference point does not
// depend on the delta.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Rect parent = ParentRect();
    if (axis == 0) {
        _sizeDelta.x = size - parent.width * (_anchorMax.x - _anchorMin.x);
    } else {
        _sizeDelta.y = size - parent.height * (_anchorMax.y - _anchorMin.y);
    }
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() {
    SyncPlacement();
    const Rect r = GetRect();
    return {TransformPoint({r.x, r.y, 0.0f}), TransformPoint({r.x, r.y + r.height, 0.0f}),
            TransformPoint({r.x + r.width, r.y + r.height, 0.0f}),
            TransformPoint({r.x + r.width, r.y, 0.0f})};
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        // Keeps climbing after a match, so the outermost canvas wins over nested ones.
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    }
    return found;
}

std::optional<Vec2> RectTransform::ScreenToLocal(Vec2 screenPoint) {
    const Canvas* canvas = RootCanvas();
    if (!canvas) return std::nullopt;
    SyncPlacement();
    const Vec3 scale = LossyScale();
    // Read after the sync and tested before the inverse, which a zero scale on either axis makes
    // impossible.
    if (scale.x == 0.0f || scale.y == 0.0f) return std::nullopt;
    const Vec3 world{screenPoint.x, static_cast<float>(Canvas::ScreenHeight()) - screenPoint.y,
                     0.0f};
    return InverseTransformPoint(world).xy();
}

std::optional<Vec2> RectTransform::LocalToScreen(Vec2 localPoint) {
    if (!RootCanvas()) return std::nullopt;
    SyncPlacement();
    const Vec3 world = TransformPoint({localPoint.x, localPoint.y, 0.0f});
    return Vec2{world.x, static_cast<float>(Canvas::ScreenHeight()) - world.y};
}

std::optional<std::array<Vec2, 4>> RectTransform::QuadToScreen(
    const std::array<Vec2, 4>& localPoints) {
    if (!RootCanvas()) return std::nullopt;
    return DrawnQuadToScreen(localPoints);
}

// Needs an object under a canvas, since it does not check. With `inLine` true, the caller vouches
// for the whole ancestor chain; stale positions would go straight into the result.
std::array<Vec2, 4> RectTransform::DrawnQuadToScreen(const std::array<Vec2, 4>& localPoints,
                                                     bool inLine) {
    if (!inLine) SyncPlacement();
    const float height = static_cast<float>(Canvas::ScreenHeight());
    std::array<Vec3, 4> points;
    for (std::size_t i = 0; i < localPoints.size(); ++i)
        points[i] = {localPoints[i].x, localPoints[i].y, 0.0f};
    points = TransformPoints(points);
    std::array<Vec2, 4> screen;
    for (std::size_t i = 0; i < points.size(); ++i) screen[i] = {points[i].x, height - points[i].y};
    return screen;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) {
    const std::optional<Vec2> local = ScreenToLocal(screenPoint);
    return local && GetRect().Contains(*local);
}

// Recurses to the root before doing any work, so each parent is in line before its child. An
// object without a RectTransform yields an empty rect, and its children are then anchored to the
// point (0, 0).
Rect RectTransform::SyncDown(GameObject* object) {
    if (!object) return {};
    const Rect parent = SyncDown(object->parent());
    RectTransform* rt = Of(object->transform());
    return rt ? rt->SyncSelfIn(parent) : Rect{};
}

void RectTransform::SyncPlacement() {
    SyncSelfIn(SyncDown(gameObject().parent()));
}

// Climbs the ancestors again on each call through GetRect; walks down the tree pass the rect along
// instead.
Rect RectTransform::ParentRect() const {
    const GameObject* parent = gameObject().parent();
    if (!parent) return {};
    const RectTransform* rt = Of(parent->transform());
    return rt ? rt->GetRect() : Rect{};
}

Vec2 RectTransform::ReferencePoint() const {
    return ReferenceIn(ParentRect());
}

// With both anchors equal, the pivot drops out and the reference is that anchor point. With
// anchors 0 and 1 and pivot 0.25, a parent from -400 with width 800 gives -400 + 200 = -200.
Vec2 RectTransform::ReferenceIn(const Rect& parent) const {
    const Vec2 fraction{Lerp(_anchorMin.x, _anchorMax.x, _pivot.x),
                        Lerp(_anchorMin.y, _anchorMax.y, _pivot.y)};
    return {parent.x + parent.width * fraction.x, parent.y + parent.height * fraction.y};
}

void RectTransform::SyncSelf() {
    SyncSelfIn(ParentRect());
}

Rect RectTransform::SyncSelfIn(const Rect& parent) {
    const Vec2 reference = ReferenceIn(parent);
    // Applies the difference, not the reference itself, so offsets written directly to the local
    // position survive: local 10 at reference 0 becomes 60 when the reference moves to 50. The new
    // reference must be recorded along with the move, or the next sync would add it again.
    if (reference != _appliedReference) {
        const Vec3 local = LocalPosition();
        SetLocalPosition({local.x + reference.x - _appliedReference.x,
                          local.y + reference.y - _appliedReference.y, local.z});
        _appliedReference = reference;
    }
    return RectIn(parent);
}

}  // namespace platform

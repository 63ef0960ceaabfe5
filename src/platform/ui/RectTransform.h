#pragma once

#include <array>
#include <optional>

#include "platform/math/Vector.h"
#include "platform/render/Rect.h"
#include "platform/scene/Transform.h"

namespace platform {

class Canvas;

// The Transform of a UI object: a rectangle placed relative to its parent's
// rectangle. Canvas units, y up. Main thread only.
//
// The parent's rect (the parent RectTransform's, or the canvas's for a root
// canvas) gives the anchor box: anchorMin and anchorMax are fractions of it.
// The rect's size is  anchor box size + sizeDelta;  the pivot (a fraction of
// the rect) sits at  the point of the anchor box at fraction `pivot` between
// anchorMin and anchorMax, plus anchoredPosition.  That pivot point is the
// object's local position, so localScale and the z rotation of Transform turn
// and scale the rect about it.
//
// anchoredPosition is the value that is kept: when the anchors, the pivot or
// the parent's rect change (or the object moves to another parent), the local
// position follows at the next geometry query. Moving the local position
// directly (tweens, shakes) moves anchoredPosition with it.
//
// Screen points are output pixels, x right, y down, origin top left; they
// map to the canvas through its scale (see Canvas).
class RectTransform final : public Transform {
  public:
    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    // `transform` as a RectTransform, or nullptr when it is a plain one.
    static RectTransform* Of(Transform& transform);
    static const RectTransform* Of(const Transform& transform);

    Vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 v);
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);

    // The rect in local space: its lower-left corner is -pivot × size.
    Rect GetRect() const;
    Vec2 Size() const;
    // Sets the size along x (axis 0) or y (axis 1) to `size` whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The corners in world space (canvas space of the root canvas scaled to
    // pixels, y up): bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> GetWorldCorners();

    // The canvas this object is drawn by (the nearest ancestor-or-self Canvas
    // without a Canvas above it), or nullptr.
    Canvas* RootCanvas() const;

    // A screen point in this rect's local space; nullopt when the object is
    // under no canvas or its transform cannot be inverted (a scale of 0).
    std::optional<Vec2> ScreenToLocal(Vec2 screenPoint);
    // A local point as a screen point; nullopt when under no canvas.
    std::optional<Vec2> LocalToScreen(Vec2 localPoint);
    // Several local points at once (one placement for all): the same values
    // as LocalToScreen of each.
    std::optional<std::array<Vec2, 4>> QuadToScreen(const std::array<Vec2, 4>& localPoints);
    // QuadToScreen for an object the caller knows a canvas draws (a graphic
    // while it is drawn): the same points, without looking for the canvas.
    // `inLine`: the placement was brought in line already (by the walk).
    std::array<Vec2, 4> DrawnQuadToScreen(const std::array<Vec2, 4>& localPoints,
                                          bool inLine = false);
    // The screen point contains test for this rect.
    bool ContainsScreenPoint(Vec2 screenPoint);

    // Brings the local position in line with the parent's rect (see above).
    // Ancestors first, so world queries are current.
    void SyncPlacement();
    // SyncPlacement for a walk down the tree that brought the parent in
    // line already: `parent` is the parent's rect ({} for a parent without
    // one). Returns this rect.
    Rect SyncSelfIn(const Rect& parent);
    // The rect transforms from the root down to `object`, each brought in
    // line with its parent's rect; returns `object`'s rect ({} when it has
    // none or is null).
    static Rect SyncDown(GameObject* object);

  private:
    // The parent's rect in the parent's local space ({0,0,0,0} at a root).
    Rect ParentRect() const;
    // Where the pivot goes for anchoredPosition (0,0), in the parent's space.
    Vec2 ReferencePoint() const;
    // The same three given the parent's rect, so a walk down the parents
    // works each rect out once.
    Vec2 SizeIn(const Rect& parent) const;
    Rect RectIn(const Rect& parent) const;
    Vec2 ReferenceIn(const Rect& parent) const;
    void SyncSelf();

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100.0f, 100.0f};
    // The reference point last applied to the local position.
    Vec2 _appliedReference;
};

}  // namespace platform

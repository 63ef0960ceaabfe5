#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/render/Rect.h"
#include "platform/scene/Component.h"
#include "platform/ui/DrawState.h"

namespace platform {

class RectTransform;
class Renderer;
class Texture;

// The base of everything a canvas draws and raycasts hit (Image, Text,
// RichText). A graphic covers its object's rect. Main thread only.
//
// Drawn colour: color × tint (the tint belongs to a button's colour
// transition) with alpha × the canvas groups' alpha × the brightness of a
// Flare on the same object, clamped to 1.
//
// A raycast hits the graphic when raycastTarget is set, no canvas group
// above blocks raycasts, the point is inside every rect mask above and inside
// the rect, and IsRaycastLocationValid passes: `hitFilter` (when set) and
// every IRaycastFilter component on the object.
class Graphic : public Component {
  public:
    static constexpr ComponentKind KIND = ComponentKind::Graphic;
    using KindRoot = Graphic;

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    std::function<bool(Vec2 screenPoint)> hitFilter;

    void SetTint(Color tint) { _tint = tint; }
    Color Tint() const { return _tint; }

    RectTransform& rectTransform() const;

    // Everything that decides a hit at `screenPoint` with the walk's state.
    bool Raycast(Vec2 screenPoint, const DrawState& state);
    virtual bool IsRaycastLocationValid(Vec2 screenPoint);

    virtual void Render(Renderer& renderer, const DrawState& state) = 0;
    // A digest of what, besides its rect's place and its drawn colour,
    // decides how it looks (picture, text, layout settings): a change of it
    // is a change of the picture.
    virtual std::size_t LookKey() const = 0;

    // The colour to draw with under `state` (see above).
    Color DrawColor(const DrawState& state) const;

    // What Render(renderer, state) would draw, without drawing it: the
    // bounding box of its quads in screen pixels (y down, not yet clipped);
    // an empty rect when it draws nothing, nullopt when a quad has no finite
    // place. Textures it needs may be made on the way, as Render does.
    // Relies on every Render drawing through DrawLocalQuad.
    std::optional<Rect> DrawnBounds(Renderer& renderer, const DrawState& state);

  protected:
    Graphic() : Component(KIND) {}
    Graphic(const Graphic&) = default;

    void OnCreate() override;

    // Output pixels per canvas unit of this object's rect along x and y
    // (from the walk's placement in `state` when it has one).
    Vec2 PixelsPerUnit() const;
    Vec2 PixelsPerUnit(const DrawState& state) const;
    // Draws `source` of `texture` (pixels, y down; nullptr: plain colour)
    // onto the local-space rect `local` of this object. Only from Render
    // with its `state`: a canvas draws the object, and its placement is
    // brought in line here unless the walk did.
    void DrawLocalQuad(Renderer& renderer, const DrawState& state, const Texture* texture,
                       Rect source, Rect local, Color color) const;

  private:
    Color _tint{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace platform

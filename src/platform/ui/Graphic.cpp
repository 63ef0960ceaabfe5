/*
 * Works out a graphic's drawn colour, its raycast hits and the screen position of its quads. A
 * subclass's Render passes local rects to DrawLocalQuad, which sends them to the renderer, or only
 * widens a box while DrawnBounds is running. The two modes are switched by the file-wide pointer
 * `gathering`, so DrawnBounds and drawing must share one thread. Placement comes from the object's
 * RectTransform, or from the walk's DrawState when that already holds it.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Flare.h"
#include "platform/ui/RaycastFilter.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// The box DrawnBounds gathers while it runs a Render (main thread only).
struct Gathered {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    // False until the first corner, which then sets all four edges; otherwise the starting zeros
    // would pull the screen origin into the box.
    bool any = false;
    bool finite = true;
};
Gathered* gathering = nullptr;

}  // namespace

std::optional<Rect> Graphic::DrawnBounds(Renderer& renderer, const DrawState& state) {
    Gathered box;
    // The previous target is put back afterwards, so a DrawnBounds call made from within another
    // one's Render does not end the outer gathering.
    Gathered* outer = gathering;
    gathering = &box;
    Render(renderer, state);
    gathering = outer;
    // Tested before `any`: a quad with a non-finite corner also sets `any`, and its edges mean
    // nothing.
    if (!box.finite) return std::nullopt;
    if (!box.any) return Rect{};
    return Rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
}

void Graphic::OnCreate() {
    rectTransform();
}

// Const, yet it can change the object: when the transform is a plain one, a RectTransform is
// added. OnCreate calls it for that effect alone.
RectTransform& Graphic::rectTransform() const {
    if (RectTransform* rt = RectTransform::Of(transform())) return *rt;
    return *gameObject().AddComponent<RectTransform>();
}

bool Graphic::Raycast(Vec2 screenPoint, const DrawState& state) {
    if (!raycastTarget || !state.blocksRaycasts) return false;
    if (state.clip && !state.clip->Contains(screenPoint)) return false;
    if (!rectTransform().ContainsScreenPoint(screenPoint)) return false;
    return IsRaycastLocationValid(screenPoint);
}

bool Graphic::IsRaycastLocationValid(Vec2 screenPoint) {
    if (hitFilter && !hitFilter(screenPoint)) return false;
    for (IRaycastFilter* filter : gameObject().GetComponents<IRaycastFilter>()) {
        // IRaycastFilter is not itself a Component, hence the cross-cast. A disabled filter is
        // skipped, while a filter that is no Component is still asked.
        const auto* component = dynamic_cast<Component*>(filter);
        if (component && !component->isActiveAndEnabled()) continue;
        if (!filter->IsRaycastLocationValid(screenPoint)) return false;
    }
    return true;
}

Color Graphic::DrawColor(const DrawState& state) const {
    // The clamp comes after the whole product, so a brightness above 1 can make up for fading: 0.8
    // × 0.5 × 1 gives 0.4, and a brightness of 3 makes that 1.2, drawn as 1.
    float a = color.a * _tint.a * state.alpha;
    if (const Flare* flare = gameObject().GetComponent<Flare>()) {
        if (flare->isActiveAndEnabled()) a *= flare->brightness;
    }
    return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, std::clamp(a, 0.0f, 1.0f)};
}

Vec2 Graphic::PixelsPerUnit() const {
    // Absolute values, because a mirrored object has a negative scale but still a positive pixel
    // density.
    const Vec3 scale = rectTransform().LossyScale();
    return {std::abs(scale.x), std::abs(scale.y)};
}

Vec2 Graphic::PixelsPerUnit(const DrawState& state) const {
    if (!state.placed) return PixelsPerUnit();
    return {std::abs(state.placed->scale.x), std::abs(state.placed->scale.y)};
}

void Graphic::DrawLocalQuad(Renderer& renderer, const DrawState& state, const Texture* texture,
                            Rect source, Rect local, Color drawColor) const {
    // Drawn by a canvas walk, so under a canvas.
    const std::array<Vec2, 4> corners = rectTransform().DrawnQuadToScreen(
        {Vec2{local.x, local.y + local.height}, Vec2{local.x + local.width, local.y + local.height},
         Vec2{local.x + local.width, local.y}, Vec2{local.x, local.y}},
        state.placed.has_value());
    // Corners are merged after the transform, so a rotated quad gives its screen-aligned bounding
    // box. Nothing reaches the renderer in this mode.
    if (gathering) {
        for (const Vec2& p : corners) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) gathering->finite = false;
            gathering->x0 = gathering->any ? std::min(gathering->x0, p.x) : p.x;
            gathering->y0 = gathering->any ? std::min(gathering->y0, p.y) : p.y;
            gathering->x1 = gathering->any ? std::max(gathering->x1, p.x) : p.x;
            gathering->y1 = gathering->any ? std::max(gathering->y1, p.y) : p.y;
            gathering->any = true;
        }
        return;
    }
    renderer.DrawQuad(texture, source, corners, drawColor);
}

}  // namespace platform

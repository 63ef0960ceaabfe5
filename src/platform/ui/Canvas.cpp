#include "platform/ui/Canvas.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasBackdrop.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

int screenWidth = Canvas::DEFAULT_SCREEN_WIDTH;
int screenHeight = Canvas::DEFAULT_SCREEN_HEIGHT;
CanvasBackdrop* backdrop = nullptr;

// The offscreen picture of the lower canvases, kept between frames and made
// again when the screen size or the renderer changes.
std::unique_ptr<Texture>& BackdropPicture() {
    static std::unique_ptr<Texture> picture;
    return picture;
}

Texture* BackdropPictureFor(Renderer& renderer) {
    std::unique_ptr<Texture>& picture = BackdropPicture();
    if (!picture || picture->Owner() != &renderer || picture->Width() != renderer.Width() ||
        picture->Height() != renderer.Height()) {
        picture.reset();
        picture = Texture::CreateTarget(renderer, renderer.Width(), renderer.Height());
    }
    return picture.get();
}

// Every Canvas that exists, so a new screen size reaches them all.
std::vector<Canvas*>& AllCanvases() {
    static std::vector<Canvas*> all;
    return all;
}

std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x);
    const float y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Walk(GameObject& object, DrawState state, const Canvas::GraphicVisitor& visit) {
    if (!object.activeInHierarchy()) return;
    if (RectTransform* rt = RectTransform::Of(object.transform())) rt->SyncPlacement();
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (!group->isActiveAndEnabled()) continue;
        state.alpha *= group->alpha;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    for (Graphic* graphic : object.GetComponents<Graphic>()) {
        if (graphic->isActiveAndEnabled()) visit(*graphic, state);
    }
    for (const RectMask* mask : object.GetComponents<RectMask>()) {
        if (!mask->isActiveAndEnabled()) continue;
        if (const std::optional<Rect> r = mask->ScreenRect())
            state.clip = Intersect(state.clip, *r);
    }
    // By index: a visitor may add children (they are drawn from the next frame
    // on if added before their place is reached, which is harmless).
    for (int i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), state, visit);
}

bool HasCanvasAbove(const GameObject& object) {
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        if (o->GetComponent<Canvas>()) return true;
    }
    return false;
}

}  // namespace

Canvas::Canvas() {
    AllCanvases().push_back(this);
}

Canvas::Canvas(const Canvas& other) : Component(other), sortOrder(other.sortOrder) {
    AllCanvases().push_back(this);
}

Canvas::~Canvas() {
    auto& all = AllCanvases();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Canvas::SetScreenSize(int widthPx, int heightPx) {
    screenWidth = std::max(1, widthPx);
    screenHeight = std::max(1, heightPx);
    for (Canvas* canvas : AllCanvases()) {
        if (canvas->_created) canvas->ApplyScreen();
    }
}

int Canvas::ScreenWidth() {
    return screenWidth;
}

int Canvas::ScreenHeight() {
    return screenHeight;
}

float Canvas::ScaleFactor() {
    return static_cast<float>(screenHeight) / REFERENCE_HEIGHT;
}

Vec2 Canvas::CanvasSize() {
    return {static_cast<float>(screenWidth) / ScaleFactor(), REFERENCE_HEIGHT};
}

void Canvas::ResetRunState() {
    SetScreenSize(DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT);
    backdrop = nullptr;
}

RectTransform& Canvas::rectTransform() {
    return *gameObject().AddComponent<RectTransform>();
}

void Canvas::OnCreate() {
    _created = true;
    ApplyScreen();
}

void Canvas::ApplyScreen() {
    // Only the outermost canvas is placed on the screen; one below another
    // canvas is laid out by its parent like any other rect.
    if (HasCanvasAbove(gameObject())) return;
    RectTransform& rt = rectTransform();
    const float scale = ScaleFactor();
    rt.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt.SetPivot({0.0f, 0.0f});
    rt.SetSizeDelta(CanvasSize());
    rt.SetAnchoredPosition({0.0f, 0.0f});
    rt.SetLocalRotation(0.0f);
    rt.SetLocalScale({scale, scale, 1.0f});
}

void Canvas::VisitGraphics(const GraphicVisitor& visit) {
    VisitRoots(visit, [](int) { return true; });
}

void Canvas::VisitRoots(const GraphicVisitor& visit, const std::function<bool(int)>& include) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : SceneManager::Current().FindObjectsOfType<Canvas>()) {
        if (canvas->isActiveAndEnabled() && !HasCanvasAbove(canvas->gameObject()) &&
            include(canvas->sortOrder)) {
            roots.push_back(canvas);
        }
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : roots) {
        DrawState state;
        state.canvas = canvas;
        Walk(canvas->gameObject(), state, visit);
    }
}

void Canvas::SetBackdrop(CanvasBackdrop* pass) {
    backdrop = pass;
}

CanvasBackdrop* Canvas::Backdrop() {
    return backdrop;
}

void Canvas::RenderScreen(Renderer& renderer) {
    renderer.SetTarget(nullptr);
    CanvasBackdrop* pass = backdrop;
    Texture* picture = pass && pass->BackdropActive() ? BackdropPictureFor(renderer) : nullptr;
    if (!picture) {
        renderer.Clear(STAGE);
        RenderAll(renderer);
        return;
    }
    const int split = pass->BackdropSortOrder();
    renderer.SetTarget(picture);
    renderer.Clear(STAGE);
    RenderRoots(renderer, [split](int order) { return order < split; });
    renderer.SetTarget(nullptr);
    pass->RenderImage(renderer, *picture, nullptr);
    renderer.SetTarget(nullptr);
    RenderRoots(renderer, [split](int order) { return order >= split; });
}

void Canvas::RenderAll(Renderer& renderer) {
    RenderRoots(renderer, [](int) { return true; });
}

void Canvas::RenderRoots(Renderer& renderer, const std::function<bool(int)>& include) {
    // One pushed clip at a time, already intersected down the tree.
    std::optional<Rect> pushed;
    VisitRoots(
        [&](Graphic& graphic, const DrawState& state) {
            if (state.clip != pushed) {
                if (pushed) renderer.PopClip();
                if (state.clip) renderer.PushClip(*state.clip);
                pushed = state.clip;
            }
            if (state.clip && (state.clip->width <= 0.0f || state.clip->height <= 0.0f)) return;
            graphic.Render(renderer, state);
        },
        include);
    if (pushed) renderer.PopClip();
}

}  // namespace platform

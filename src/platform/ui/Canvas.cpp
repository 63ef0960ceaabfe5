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
#include "platform/ui/Digest.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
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

// What the backdrop pass made of the lower canvases, with the plain shades
// that open the upper canvases (a popup's dimmer) drawn on it, kept while
// neither changes: while a popup is open the screen below it stands still,
// and blurring it again every frame would cost most of the frame.
struct KeptBackdrop {
    std::unique_ptr<Texture> image;
    bool valid = false;
    CanvasBackdrop* pass = nullptr;
    std::size_t below = 0;   // digest of what the lower canvases draw
    std::size_t shades = 0;  // digest of the shades drawn on it
};

KeptBackdrop& Kept() {
    static KeptBackdrop kept;
    return kept;
}

// What the graphic draws there: which graphic, its place on the screen, its
// colour, its clip and its look.
void AddDrawn(Digest& digest, Graphic& graphic, const DrawState& state) {
    const Rect r = graphic.rectTransform().GetRect();
    digest.Add(&graphic).Add(graphic.DrawColor(state)).Add(graphic.LookKey());
    if (const auto corners = graphic.rectTransform().QuadToScreen(
            {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x + r.width, r.y + r.height},
             Vec2{r.x, r.y + r.height}})) {
        for (const Vec2& p : *corners) digest.Add(p.x).Add(p.y);
    }
    if (state.clip)
        digest.Add(state.clip->x).Add(state.clip->y).Add(state.clip->width).Add(state.clip->height);
}

// A plain colour (an Image without a sprite), unclipped: drawn on the kept
// backdrop, which then replaces the whole screen, it gives the same pixels
// as drawn on the screen over it.
bool IsShade(Graphic& graphic, const DrawState& state) {
    const auto* image = dynamic_cast<const Image*>(&graphic);
    return image && !image->sprite && !state.clip;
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
    object.ForEachComponent<CanvasGroup>([&state](const CanvasGroup& group) {
        if (!group.isActiveAndEnabled()) return;
        state.alpha *= group.alpha;
        state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
    });
    object.ForEachComponent<Graphic>([&](Graphic& graphic) {
        if (graphic.isActiveAndEnabled()) visit(graphic, state);
    });
    object.ForEachComponent<RectMask>([&state](const RectMask& mask) {
        if (!mask.isActiveAndEnabled()) return;
        if (const std::optional<Rect> r = mask.ScreenRect()) state.clip = Intersect(state.clip, *r);
    });
    // By index: a visitor may add children (they are drawn from the next frame
    // on if added before their place is reached, which is harmless).
    for (int i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), state, visit);
}

// The root canvases at and below `object` that `include` takes, in
// hierarchy order. A canvas below another is part of that one's tree, so
// the search goes no deeper than an object holding a canvas: it never runs
// through the objects the canvases draw.
void CollectRoots(const GameObject& object, const std::function<bool(int)>& include,
                  std::vector<Canvas*>& roots) {
    if (!object.activeInHierarchy()) return;
    bool holdsCanvas = false;
    object.ForEachComponent<Canvas>([&](Canvas& canvas) {
        holdsCanvas = true;
        if (canvas.isActiveAndEnabled() && include(canvas.sortOrder)) roots.push_back(&canvas);
    });
    if (holdsCanvas) return;
    for (int i = 0; i < object.ChildCount(); ++i) CollectRoots(*object.Child(i), include, roots);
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
    Kept() = {};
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
    for (const GameObject* root : SceneManager::Current().Roots())
        CollectRoots(*root, include, roots);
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
    Kept().valid = false;  // a pass made where a gone one was must not find its picture
}

CanvasBackdrop* Canvas::Backdrop() {
    return backdrop;
}

void Canvas::RenderScreen(Renderer& renderer) {
    renderer.SetTarget(nullptr);
    CanvasBackdrop* pass = backdrop;
    KeptBackdrop& kept = Kept();
    Texture* picture = pass && pass->BackdropActive() ? BackdropPictureFor(renderer) : nullptr;
    if (!picture) {
        kept.valid = false;
        renderer.Clear(STAGE);
        RenderAll(renderer);
        return;
    }
    const int split = pass->BackdropSortOrder();
    const auto below = [split](int order) { return order < split; };
    const auto above = [split](int order) { return order >= split; };
    Digest belowDigest;
    VisitRoots([&](Graphic& g, const DrawState& state) { AddDrawn(belowDigest, g, state); }, below);
    // The shades that open the upper canvases.
    std::vector<std::pair<Graphic*, DrawState>> shades;
    bool leading = true;
    VisitRoots(
        [&](Graphic& g, const DrawState& state) {
            leading = leading && IsShade(g, state);
            if (leading) shades.emplace_back(&g, state);
        },
        above);
    Digest shadeDigest;
    for (const auto& [g, state] : shades) AddDrawn(shadeDigest, *g, state);

    if (!kept.image || kept.image->Owner() != &renderer ||
        kept.image->Width() != picture->Width() || kept.image->Height() != picture->Height()) {
        kept.image = Texture::CreateTarget(renderer, picture->Width(), picture->Height());
        kept.valid = false;
    }
    if (!kept.image) {  // drawn straight onto the screen, as without keeping
        renderer.SetTarget(picture);
        renderer.Clear(STAGE);
        RenderRoots(renderer, below);
        renderer.SetTarget(nullptr);
        pass->RenderImage(renderer, *picture, nullptr);
        renderer.SetTarget(nullptr);
        RenderRoots(renderer, above);
        return;
    }
    const bool belowChanged = !kept.valid || kept.pass != pass || kept.below != belowDigest.Value();
    if (belowChanged) {
        renderer.SetTarget(picture);
        renderer.Clear(STAGE);
        RenderRoots(renderer, below);
    }
    if (belowChanged || kept.shades != shadeDigest.Value()) {
        renderer.SetTarget(nullptr);
        pass->RenderImage(renderer, *picture, kept.image.get());
        renderer.SetTarget(kept.image.get());
        for (const auto& [g, state] : shades) g->Render(renderer, state);
        kept = {std::move(kept.image), true, pass, belowDigest.Value(), shadeDigest.Value()};
    }
    renderer.SetTarget(nullptr);
    renderer.Blit(*kept.image);
    RenderRoots(renderer, above, shades.size());
}

void Canvas::RenderAll(Renderer& renderer) {
    RenderRoots(renderer, [](int) { return true; });
}

void Canvas::RenderRoots(Renderer& renderer, const std::function<bool(int)>& include,
                         std::size_t skip) {
    // One pushed clip at a time, already intersected down the tree.
    std::optional<Rect> pushed;
    VisitRoots(
        [&](Graphic& graphic, const DrawState& state) {
            if (skip > 0) {  // drawn already (unclipped)
                --skip;
                return;
            }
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

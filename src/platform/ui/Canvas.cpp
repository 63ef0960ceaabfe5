#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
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

// A graphic of the lower canvases as a frame draws it.
struct DrawnBelow {
    Graphic* graphic = nullptr;
    DrawState state;
    std::size_t digest = 0;  // of what it draws (AddDrawn)
    // The screen pixels its drawing can touch (whole pixels; empty: none);
    // nullopt: not known.
    std::optional<Rect> bounds;
};

// What the backdrop pass made of the lower canvases, with the plain shades
// that open the upper canvases (a popup's dimmer) drawn on it, kept while
// neither changes: while a popup is open the screen below it stands still,
// and blurring it again every frame would cost most of the frame. When only
// a small part of the screen below changes (a pulsing light), only that part
// is drawn and blurred again.
struct KeptBackdrop {
    std::unique_ptr<Texture> image;
    bool valid = false;
    CanvasBackdrop* pass = nullptr;
    std::vector<DrawnBelow> drawn;  // what the picture shows
    std::size_t shades = 0;         // digest of the shades drawn on `image`
    // The picture of the first `underCount` graphics below (their digest
    // `underDigest`): where a part is drawn again, what lies under the
    // first graphic that changed comes from here.
    std::unique_ptr<Texture> under;
    bool underValid = false;
    std::size_t underCount = 0;
    std::size_t underDigest = 0;
    // Where a part is drawn again, the graphics over it drawn whole.
    std::unique_ptr<Texture> scratch;
};

// A part drawn again covers at most this share of the screen; beyond it the
// whole picture is.
constexpr float MAX_PART_SHARE = 0.4f;

KeptBackdrop& Kept() {
    static KeptBackdrop kept;
    return kept;
}

// What the graphic draws there: which graphic, its place on the screen, its
// colour, its clip and its look.
void AddDrawn(Digest& digest, Graphic& graphic, const DrawState& state) {
    const Rect r = graphic.rectTransform().GetRect();
    digest.Add(&graphic)
        .Add(graphic.DrawColor(state))
        .Add(static_cast<std::uint64_t>(graphic.LookKey()));
    if (const auto corners = graphic.rectTransform().QuadToScreen(
            {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x + r.width, r.y + r.height},
             Vec2{r.x, r.y + r.height}})) {
        for (const Vec2& p : *corners) digest.Add(p.x).Add(p.y);
    }
    if (state.clip)
        digest.Add(state.clip->x).Add(state.clip->y).Add(state.clip->width).Add(state.clip->height);
}

// A target of the renderer's size, `texture` when it still fits; `made`
// tells whether it is a new one.
Texture* ScreenTarget(std::unique_ptr<Texture>& texture, Renderer& renderer, bool& made) {
    made = !texture || texture->Owner() != &renderer || texture->Width() != renderer.Width() ||
           texture->Height() != renderer.Height();
    if (made) {
        texture.reset();
        texture = Texture::CreateTarget(renderer, renderer.Width(), renderer.Height());
    }
    return texture.get();
}

std::optional<Rect> Union(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (!a || !b) return std::nullopt;
    if (a->width <= 0.0f || a->height <= 0.0f) return b;
    if (b->width <= 0.0f || b->height <= 0.0f) return a;
    const float x0 = std::min(a->x, b->x);
    const float y0 = std::min(a->y, b->y);
    const float x1 = std::max(a->x + a->width, b->x + b->width);
    const float y1 = std::max(a->y + a->height, b->y + b->height);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The whole screen pixels `graphic` can touch when drawn as `state` says:
// its quads' box grown by two pixels (what the renderer rounds onto an edge),
// within its clip and the screen; nullopt when that box is not known.
std::optional<Rect> BoundsOf(Renderer& renderer, const DrawnBelow& drawn) {
    const std::optional<Rect> box = drawn.graphic->DrawnBounds(renderer, drawn.state);
    if (!box) return std::nullopt;
    if (box->width <= 0.0f && box->height <= 0.0f) return Rect{};
    constexpr float LIMIT = 1 << 24;
    if (!(std::abs(box->x) < LIMIT && std::abs(box->y) < LIMIT && box->width < LIMIT &&
          box->height < LIMIT)) {
        return std::nullopt;
    }
    constexpr float SLACK = 2.0f;
    Rect area{std::floor(box->x) - SLACK, std::floor(box->y) - SLACK, 0.0f, 0.0f};
    area.width = std::ceil(box->x + box->width) + SLACK - area.x;
    area.height = std::ceil(box->y + box->height) + SLACK - area.y;
    Rect limit{0.0f, 0.0f, static_cast<float>(renderer.Width()),
               static_cast<float>(renderer.Height())};
    if (drawn.state.clip) {
        const Rect& c = *drawn.state.clip;
        const float x0 = std::max(limit.x, std::floor(c.x));
        const float y0 = std::max(limit.y, std::floor(c.y));
        limit = {x0, y0, std::min(limit.x + limit.width, std::ceil(c.x + c.width)) - x0,
                 std::min(limit.y + limit.height, std::ceil(c.y + c.height)) - y0};
    }
    const float x0 = std::max(area.x, limit.x);
    const float y0 = std::max(area.y, limit.y);
    const float x1 = std::min(area.x + area.width, limit.x + limit.width);
    const float y1 = std::min(area.y + area.height, limit.y + limit.height);
    if (x1 <= x0 || y1 <= y0) return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool SameDrawing(const DrawnBelow& a, const DrawnBelow& b) {
    return a.graphic == b.graphic && a.digest == b.digest;
}

// What differs between the picture of `before` and that of `now`: the
// pixels (nullopt: not known) and the first graphic of `now` that is not
// what `before` drew at its place. Fills in the bounds of `now`: those of
// the same drawing in `before`, measured for the rest.
struct Difference {
    std::optional<Rect> area = Rect{};
    std::size_t first = 0;
};

Difference Compare(Renderer& renderer, const std::vector<DrawnBelow>& before,
                   std::vector<DrawnBelow>& now) {
    Difference difference;
    difference.first = now.size();
    const auto gone = [&](const DrawnBelow& old) {
        difference.area = Union(difference.area, old.bounds);
    };
    const auto changed = [&](std::size_t i) {
        now[i].bounds = BoundsOf(renderer, now[i]);
        difference.area = Union(difference.area, now[i].bounds);
        difference.first = std::min(difference.first, i);
    };
    const bool sameGraphics =
        before.size() == now.size() &&
        std::equal(before.begin(), before.end(), now.begin(),
                   [](const DrawnBelow& a, const DrawnBelow& b) { return a.graphic == b.graphic; });
    if (sameGraphics) {  // the same graphics in the same order: pair by pair
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (SameDrawing(before[i], now[i])) {
                now[i].bounds = before[i].bounds;
                continue;
            }
            gone(before[i]);
            changed(i);
        }
        return difference;
    }
    // Graphics came or went: the same drawings at the start and at the end,
    // everything between them changed.
    std::size_t start = 0;
    while (start < before.size() && start < now.size() && SameDrawing(before[start], now[start]))
        ++start;
    std::size_t end = 0;
    while (end < before.size() - start && end < now.size() - start &&
           SameDrawing(before[before.size() - 1 - end], now[now.size() - 1 - end]))
        ++end;
    for (std::size_t i = 0; i < start; ++i) now[i].bounds = before[i].bounds;
    for (std::size_t i = 0; i < end; ++i)
        now[now.size() - 1 - i].bounds = before[before.size() - 1 - i].bounds;
    for (std::size_t i = start; i < before.size() - end; ++i) gone(before[i]);
    for (std::size_t i = start; i < now.size() - end; ++i) changed(i);
    return difference;
}

std::size_t PrefixDigest(const std::vector<DrawnBelow>& drawn, std::size_t count) {
    Digest digest;
    for (std::size_t i = 0; i < count && i < drawn.size(); ++i)
        digest.Add(drawn[i].graphic).Add(static_cast<std::uint64_t>(drawn[i].digest));
    return digest.Value();
}

// Draws the `area` of `picture` again for the graphics `drawn` (whose first
// changed one is `first`), with `drawBelow` drawing those of them an index
// test takes: what lies under the first changed graphic comes from the kept
// picture of the graphics before it (made again when they changed), and
// every later graphic that touches the area is drawn over it, whole, into a
// scratch picture, whose area then replaces the picture's. Drawn whole, not
// clipped to the area: a scaled copy cut by a clip takes its texels from
// slightly different places than the copy drawn whole. False (nothing
// drawn) without the pictures it needs.
bool DrawPart(Renderer& renderer, Texture& picture, const std::vector<DrawnBelow>& drawn,
              std::size_t first, Rect area,
              const std::function<void(const std::function<bool(std::size_t)>&)>& drawBelow) {
    if (area.width <= 0.0f || area.height <= 0.0f) return true;
    KeptBackdrop& kept = Kept();
    bool made = false;
    Texture* under = ScreenTarget(kept.under, renderer, made);
    if (made) kept.underValid = false;  // a new one holds nothing yet
    Texture* scratch = ScreenTarget(kept.scratch, renderer, made);
    if (!under || !scratch || under->Width() != picture.Width() ||
        under->Height() != picture.Height()) {
        return false;
    }
    if (!kept.underValid || kept.underCount > first ||
        PrefixDigest(drawn, kept.underCount) != kept.underDigest) {
        renderer.SetTarget(under);
        renderer.Clear(Canvas::STAGE);
        drawBelow([first](std::size_t i) { return i < first; });
        kept.underValid = true;
        kept.underCount = first;
        kept.underDigest = PrefixDigest(drawn, first);
    }
    const std::size_t from = kept.underCount;
    renderer.SetTarget(scratch);
    renderer.BlitPart(*under, area, area);
    drawBelow([&](std::size_t i) {
        return i >= from && i < drawn.size() && drawn[i].bounds && Overlap(*drawn[i].bounds, area);
    });
    renderer.SetTarget(&picture);
    renderer.BlitPart(*scratch, area, area);
    return true;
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

// The placement of the object above the one walked: its rect ({} without
// one) and its lossy scale, brought in line by the walk or before it.
struct Above {
    Rect rect;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

// `object` is active in hierarchy: a root canvas's object found active, or
// an active child of an object walked (its children are asked only for
// their own flag, so an inactive one costs no call).
void Walk(GameObject& object, DrawState state, const Above& above,
          const Canvas::GraphicVisitor& visit) {
    const Vec3 local = object.transform().LocalScale();
    Above here{{}, {above.scale.x * local.x, above.scale.y * local.y, above.scale.z * local.z}};
    state.placed.reset();
    if (RectTransform* rt = RectTransform::Of(object.transform())) {
        here.rect = rt->SyncSelfIn(above.rect);
        state.placed = DrawState::Placement{here.rect, here.scale};
    }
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
    for (int i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = *object.Child(i);
        if (child.ActiveBelowActiveParent()) Walk(child, state, here, visit);
    }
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
        if (!canvas->gameObject().activeInHierarchy()) continue;
        DrawState state;
        state.canvas = canvas;
        GameObject* parent = canvas->gameObject().parent();
        Above above{RectTransform::SyncDown(parent)};
        if (parent) above.scale = parent->transform().LossyScale();
        Walk(canvas->gameObject(), state, above, visit);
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
    std::vector<DrawnBelow> drawn;
    drawn.reserve(kept.drawn.size());
    VisitRoots(
        [&](Graphic& g, const DrawState& state) {
            Digest digest;
            AddDrawn(digest, g, state);
            drawn.push_back({&g, state, digest.Value(), std::nullopt});
        },
        below);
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
    // (A new picture comes with a new image: both follow the renderer's size.)
    const bool keptUsable = kept.valid && kept.pass == pass;
    static const std::vector<DrawnBelow> NOTHING;
    const Difference difference = Compare(renderer, keptUsable ? kept.drawn : NOTHING, drawn);
    // The picture: kept, mended where it changed, or made again whole.
    std::optional<Rect> pictureChange = difference.area;
    const float screenArea =
        static_cast<float>(picture->Width()) * static_cast<float>(picture->Height());
    if (!keptUsable || !pictureChange ||
        pictureChange->width * pictureChange->height > MAX_PART_SHARE * screenArea ||
        !DrawPart(renderer, *picture, drawn, difference.first, *pictureChange,
                  [&](const std::function<bool(std::size_t)>& which) {
                      RenderRoots(renderer, below, which);
                  })) {
        renderer.SetTarget(picture);
        renderer.Clear(STAGE);
        RenderRoots(renderer, below);
        pictureChange = std::nullopt;
    }
    const bool pictureSame =
        pictureChange && (pictureChange->width <= 0.0f || pictureChange->height <= 0.0f);
    const bool shadesSame = keptUsable && kept.shades == shadeDigest.Value();
    if (!pictureSame || !shadesSame) {
        std::optional<Rect> mended;
        if (pictureChange && shadesSame) {
            renderer.SetTarget(nullptr);
            mended = pass->RenderImagePart(renderer, *picture, *kept.image, *pictureChange);
        }
        if (!mended) {
            renderer.SetTarget(nullptr);
            pass->RenderImage(renderer, *picture, kept.image.get());
        }
        renderer.SetTarget(kept.image.get());
        if (mended) renderer.PushClip(*mended);
        // Drawn over the whole image, or over the part made again only.
        if (!mended || (mended->width > 0.0f && mended->height > 0.0f)) {
            for (const auto& [g, state] : shades) g->Render(renderer, state);
        }
        if (mended) renderer.PopClip();
    }
    kept.valid = true;
    kept.pass = pass;
    kept.drawn = std::move(drawn);
    kept.shades = shadeDigest.Value();
    renderer.SetTarget(nullptr);
    renderer.Blit(*kept.image);
    RenderRoots(renderer, above, [skip = shades.size()](std::size_t i) { return i >= skip; });
}

void Canvas::RenderAll(Renderer& renderer) {
    RenderRoots(renderer, [](int) { return true; });
}

void Canvas::RenderRoots(Renderer& renderer, const std::function<bool(int)>& include,
                         const std::function<bool(std::size_t)>& draws) {
    // One pushed clip at a time, already intersected down the tree.
    std::optional<Rect> pushed;
    std::size_t index = 0;
    VisitRoots(
        [&](Graphic& graphic, const DrawState& state) {
            if (draws && !draws(index++)) return;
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

// Image geometry (simple, aspect, nine-slice), drawn alpha down the tree,
// and drawing through the software renderer.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "UiFixture.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Flare.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"

namespace {

using platform::Image;

using platform::Sprite;

// Makes a sprite of opaque white pixels. White leaves the image's colour unchanged when the two
// are multiplied, so a drawn pixel shows that colour exactly.
std::shared_ptr<Sprite> SpriteOf(int w, int h, Sprite::Border border) {
    platform::Bitmap pixels(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) pixels.SetPixel(x, y, {1, 1, 1, 1});
    }
    return Sprite::FromImage(std::move(pixels), border);
}

class ImageTest : public uitest::UiFixture {};

TEST_F(ImageTest, NineSliceKeepsCornerTexelSizesAndStretchesTheMiddle) {
    // A 40 × 30 sprite with borders l 10, b 5, r 6, t 8 on a 200 × 100 rect
    // whose lower left is local (-100, -50).
    Image* image = Box("img", canvasObject, {0, 0}, {200, 100});
    image->rectTransform().SetPivot({.5f, .5f});
    image->sprite = SpriteOf(40, 30, {10, 5, 6, 8});
    image->type = Image::Type::Sliced;
    const std::vector<Image::Quad> quads = image->ComputeQuads();
    ASSERT_EQ(quads.size(), 9u);
    // The four cuts on each axis, in local units and in texels. The right border of 6 starts at
    // 100 - 6 = 94 on the rect and at 40 - 6 = 34 in the sprite; the top border of 8 starts at 50
    // - 8 = 42 and at 30 - 8 = 22.
    const float xs[] = {-100, -90, 94, 100}, tx[] = {0, 10, 34, 40};
    const float ys[] = {-50, -45, 42, 50}, ty[] = {0, 5, 22, 30};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            // Quads come row by row from the bottom left, so row 0 uses the bottom border and
            // index 4 is the stretched middle.
            const Image::Quad& q = quads[row * 3 + col];
            EXPECT_EQ(q.local, (platform::Rect{xs[col], ys[row], xs[col + 1] - xs[col],
                                               ys[row + 1] - ys[row]}));
            EXPECT_EQ(q.texels, (platform::Rect{tx[col], ty[row], tx[col + 1] - tx[col],
                                                ty[row + 1] - ty[row]}));
        }
    }
    // Narrower than its borders: they shrink in proportion, the middle column goes.
    image->rectTransform().SetSizeDelta({8, 100});
    const std::vector<Image::Quad> narrow = image->ComputeQuads();
    // The borders need 10 + 6 = 16 units but have 8, so both are halved to 5 and 3. The middle
    // column has no width left, which leaves two columns in three rows.
    ASSERT_EQ(narrow.size(), 6u);
    EXPECT_FLOAT_EQ(narrow[0].local.width, 8 * 10.0f / 16);
    // The corner still shows all its 10 texels: it is squeezed, not cut off.
    EXPECT_FLOAT_EQ(narrow[0].texels.width, 10);
    // With the middle gone, index 1 is the right column.
    EXPECT_FLOAT_EQ(narrow[1].local.width, 8 * 6.0f / 16);
}

TEST_F(ImageTest, SimpleDrawingStretchesOrKeepsTheAspect) {
    Image* image = Box("img", canvasObject, {0, 0}, {200, 100});
    image->sprite = SpriteOf(40, 40, {10, 10, 10, 10});  // borders unused: Simple
    EXPECT_EQ(image->ComputeQuads().size(), 1u);
    EXPECT_EQ(image->ComputeQuads()[0].local, (platform::Rect{0, 0, 200, 100}));
    EXPECT_EQ(image->ComputeQuads()[0].texels, (platform::Rect{0, 0, 40, 40}));
    image->preserveAspect = true;
    image->rectTransform().SetPivot({.5f, .5f});
    // A square sprite in a 200 × 100 rect is limited by the height, so it becomes 100 × 100, and
    // the centred pivot puts its lower left at (-50, -50).
    EXPECT_EQ(image->ComputeQuads()[0].local, (platform::Rect{-50, -50, 100, 100}));
    image->sprite = nullptr;
    // Without a sprite there is still a quad to fill with colour, but its texel rect is empty.
    EXPECT_EQ(image->ComputeQuads()[0].texels, (platform::Rect{}));
}

TEST_F(ImageTest, AlphaMultipliesDownTheGroupsAndByAFlare) {
    auto* outer = canvasObject->AddComponent<platform::CanvasGroup>();
    outer->alpha = 0.5f;
    Image* panel = Box("panel", canvasObject, {0, 0}, {10, 10});
    panel->gameObject().AddComponent<platform::CanvasGroup>()->alpha = 0.5f;
    Image* leaf = Box("leaf", &panel->gameObject(), {0, 0}, {10, 10});
    leaf->color = {1, 0, 0, 0.8f};
    leaf->gameObject().AddComponent<platform::Flare>()->brightness = 0.5f;
    std::vector<float> alphas;
    // Visits a parent's graphic before its children's, so the panel is first and the leaf second.
    platform::Canvas::VisitGraphics([&](platform::Graphic& g, const platform::DrawState& s) {
        alphas.push_back(g.DrawColor(s).a);
    });
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_FLOAT_EQ(alphas[0], 0.25f);
    // The leaf has no group of its own and takes 0.5 × 0.5 = 0.25 from the two above it; its
    // colour and the flare bring that to 0.25 × 0.8 × 0.5 = 0.1.
    EXPECT_FLOAT_EQ(alphas[1], 0.25f * 0.8f * 0.5f);
    // AlphaFor counts the groups alone, so the leaf's colour and flare leave it at 0.25.
    EXPECT_FLOAT_EQ(platform::CanvasGroup::AlphaFor(leaf->gameObject()), 0.25f);
}

TEST_F(ImageTest, TheWalkPlacesAGraphicWhereItsOwnTransformDoes) {
    // A stretched image under a plain object under a scaled, turned panel;
    // the panel resized afterwards, which moves nothing below it until the
    // placement is brought in line.
    platform::RectTransform* panel =
        Rect("panel", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.3f, 0.6f}, {7, -3}, {90, 40});
    panel->SetLocalScale({1.5f, 0.75f, 1.0f});
    panel->SetLocalRotation(30.0f);
    platform::GameObject* plain = Object("plain", &panel->gameObject());
    plain->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    platform::RectTransform* inner =
        Rect("inner", &panel->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {1, 2}, {-4, -6});
    platform::RectTransform* leaf =
        Rect("leaf", plain, {0.2f, 0.1f}, {0.9f, 0.8f}, {0.5f, 0.5f}, {3, 1}, {2, 2});
    Image* stretched = inner->gameObject().AddComponent<Image>();
    Image* underPlain = leaf->gameObject().AddComponent<Image>();
    panel->SetSizeDelta({130, 55});

    std::vector<std::pair<platform::Graphic*, platform::DrawState>> walked;
    platform::Canvas::VisitGraphics(
        [&](platform::Graphic& g, const platform::DrawState& s) { walked.emplace_back(&g, s); });
    ASSERT_EQ(walked.size(), 2u);
    // The screen corners of each rect, as drawn right after the walk (which
    // brought the placement in line), then as the transform gives them.
    auto cornersOf = [](platform::RectTransform& rt, bool inLine) {
        const platform::Rect r = rt.GetRect();
        const std::array<platform::Vec2, 4> quad{platform::Vec2{r.x, r.y},
                                                 {r.x + r.width, r.y},
                                                 {r.x + r.width, r.y + r.height},
                                                 {r.x, r.y + r.height}};
        return inLine ? rt.DrawnQuadToScreen(quad, true) : *rt.QuadToScreen(quad);
    };
    std::vector<std::array<platform::Vec2, 4>> drawn;
    for (const auto& entry : walked) drawn.push_back(cornersOf(entry.first->rectTransform(), true));
    for (std::size_t i = 0; i < walked.size(); ++i) {
        const auto& [graphic, state] = walked[i];
        SCOPED_TRACE(graphic->gameObject().name());
        ASSERT_TRUE(state.placed);
        platform::RectTransform& rt = graphic->rectTransform();
        EXPECT_EQ(drawn[i], cornersOf(rt, false));
        EXPECT_EQ(state.placed->rect, rt.GetRect());
        const platform::Vec3 scale = rt.LossyScale();
        EXPECT_EQ(state.placed->scale.x, scale.x);
        EXPECT_EQ(state.placed->scale.y, scale.y);
    }
    EXPECT_EQ(walked[0].first, underPlain);
    EXPECT_EQ(walked[1].first, stretched);
    // Kinds: a Graphic is found as a Graphic, never as another kind of one.
    EXPECT_EQ(stretched->gameObject().GetComponent<platform::Graphic>(), stretched);
    EXPECT_EQ(stretched->gameObject().GetComponent<platform::CanvasGroup>(), nullptr);
    auto* text = Object("label", canvasObject)->AddComponent<platform::Text>();
    EXPECT_EQ(text->gameObject().GetComponent<Image>(), nullptr);
    EXPECT_EQ(text->gameObject().GetComponent<platform::Graphic>(), text);
    platform::GameObject* copy = inner->gameObject().Clone(canvasObject);
    EXPECT_NE(copy->GetComponent<platform::Graphic>(), nullptr);
}

TEST_F(ImageTest, CanvasesDrawBySortOrderAndANestedCanvasWithinItsOuterOne) {
    auto canvasAt = [](platform::GameObject* object, int sortOrder) {
        object->AddComponent<platform::RectTransform>();
        auto* c = object->AddComponent<platform::Canvas>();
        c->sortOrder = sortOrder;
        return c;
    };
    Box("a", canvasObject, {0, 0}, {10, 10});
    platform::GameObject* inner = Object("Inner", canvasObject);
    // The 9 doesn't lift b above c: a nested canvas keeps its place among its siblings, between a
    // and c.
    canvasAt(inner, 9);
    Box("b", inner, {0, 0}, {10, 10});
    Box("c", canvasObject, {0, 0}, {10, 10});
    platform::GameObject* over = Object("Over", nullptr);
    // A root canvas, by contrast, is sorted by its number, so -1 puts o before everything else.
    canvasAt(over, -1);
    Box("o", over, {0, 0}, {10, 10});
    // A switched-off canvas draws nothing, nor does one below it.
    platform::GameObject* off = Object("Off", nullptr);
    canvasAt(off, 0)->SetEnabled(false);
    Box("x", off, {0, 0}, {10, 10});
    platform::GameObject* offInner = Object("OffInner", off);
    // This canvas is itself enabled; y stays out because the canvas above it is off.
    canvasAt(offInner, 0);
    Box("y", offInner, {0, 0}, {10, 10});

    std::string order;
    platform::Canvas::VisitGraphics(
        [&](platform::Graphic& g, const platform::DrawState&) { order += g.gameObject().name(); });
    EXPECT_EQ(order, "oabc");
}

TEST_F(ImageTest, RenderAllDrawsImagesWhereTheyLieAndClipsToMasks) {
    platform::Canvas::SetScreenSize(128, 72);  // scale 0.1
    auto renderer = platform::Renderer::Software(128, 72);
    ASSERT_NE(renderer, nullptr);
    Image* plain = Box("plain", canvasObject, {0, 0}, {200, 200});  // 20 × 20 px bottom left
    plain->color = {1, 0, 0, 1};
    // At scale 0.1 the mask covers x 60 to 70 and, counted from the top, y 32 to 42 in pixels.
    Image* masked = Box("masked", canvasObject, {600, 300}, {100, 100});
    masked->gameObject().AddComponent<platform::RectMask>();
    // The child starts in the middle of the mask and runs past it: x 65 to 85 and y 17 to 37 in
    // pixels, of which only the part up to x 70 and from y 32 down may show.
    Image* inside = Box("sprite", &masked->gameObject(), {50, 50}, {200, 200});
    inside->sprite = SpriteOf(4, 4, {});
    inside->color = {0, 0, 1, 1};
    masked->color = {0, 1, 0, 1};
    renderer->Clear({0, 0, 0, 1});
    platform::Canvas::RenderAll(*renderer);
    const platform::Bitmap frame = renderer->ReadPixels();
    // Bitmap rows count from the top, so the 20 pixels at the bottom of a frame 72 high are rows
    // 52 to 71.
    EXPECT_EQ(frame.Pixel(5, 65), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(frame.Pixel(25, 65), (platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(frame.Pixel(61, 40), (platform::Color{0, 1, 0, 1}));  // the mask's own image
    EXPECT_EQ(frame.Pixel(67, 34), (platform::Color{0, 0, 1, 1}));  // its child inside
    EXPECT_EQ(frame.Pixel(75, 28), (platform::Color{0, 0, 0, 1}));  // its child, clipped
}

}  // namespace

// Layout of rects from anchors, pivots and parents, on canvases of several
// screen sizes, and the conversions between screen and local points.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "UiFixture.h"

namespace {

using platform::Canvas;
using platform::RectTransform;
using platform::Vec2;

// One rect of a chain, with the fields in the order the brace lists below rely on. Scale comes
// last so that most cases can leave it at 1.
struct RectSpec {
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Vec2 scale{1, 1};
};

// A chain of nested rects and the place where the innermost one should appear on a screen of the
// given size.
struct LayoutCase {
    const char* name;
    int screenW, screenH;
    std::vector<RectSpec> chain;  // outermost first; the last is measured
    platform::Rect expectedPx;    // x, y (top, y down), width, height
};

// The screen-aligned box of a rect's world corners, in screen pixels.
platform::Rect ScreenBox(RectTransform& rt) {
    const auto c = rt.GetWorldCorners();
    const float h = static_cast<float>(Canvas::ScreenHeight());
    // World corners count y from the bottom and the expected boxes from the top, hence h - y.
    // Taking the least and greatest over all four corners makes the result independent of their
    // order.
    float x0 = c[0].x, x1 = c[0].x, y0 = h - c[0].y, y1 = y0;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, h - p.y);
        y1 = std::max(y1, h - p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class RectTransformTest : public uitest::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotsAndParentsPlaceTheRectOnScreen) {
    // With stretched anchors the size delta is added to the parent's size: 1280 - 20 = 1260 wide,
    // so 10 is left on each side. The nested strip sits in a parent of 1080 × 620 at (100, 50), 10
    // below its top, so at y 60. At 1920 × 1080 the scale is 1.5, so 100 × 50 becomes 150 × 75,
    // centred at (1920 - 150) / 2 = 885. The parent scaled by 2 covers 540 to 740 across and 260
    // to 460 down, so the child at its bottom left starts at y 460 - 20 = 440.
    const LayoutCase cases[] = {
        {"centred",
         1280,
         720,
         {{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}}},
         {590, 335, 100, 50}},
        {"stretched with margins",
         1280,
         720,
         {{{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}}},
         {10, 20, 1260, 680}},
        {"pivot at the top right corner",
         1280,
         720,
         {{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}}},
         {1170, 10, 100, 50}},
        {"pivot at the bottom left corner",
         1280,
         720,
         {{{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}}},
         {5, 705, 10, 10}},
        {"top strip of a nested parent",
         1280,
         720,
         {{{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-200, -100}},
          {{0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 40}}},
         {100, 60, 1080, 40}},
        {"scaled canvas (1.5)",
         1920,
         1080,
         {{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}}},
         {885, 502.5f, 150, 75}},
        {"right edge of a wider canvas",
         1440,
         720,
         {{{1, .5f}, {1, .5f}, {1, .5f}, {0, 0}, {100, 100}}},
         {1340, 310, 100, 100}},
        {"child of a scaled parent",
         1280,
         720,
         {{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {2, 2}},
          {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}}},
         {540, 440, 20, 20}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        platform::GameObject* parent = canvasObject;
        RectTransform* rt = nullptr;
        for (const RectSpec& s : c.chain) {
            rt = Rect("r", parent, s.anchorMin, s.anchorMax, s.pivot, s.position, s.sizeDelta);
            rt->SetLocalScale({s.scale.x, s.scale.y, 1});
            // Each rect becomes the parent of the next, so rt ends as the innermost one, which is
            // measured.
            parent = &rt->gameObject();
        }
        // The screen size comes last: placements follow the canvas.
        Canvas::SetScreenSize(c.screenW, c.screenH);
        const platform::Rect box = ScreenBox(*rt);
        EXPECT_NEAR(box.x, c.expectedPx.x, 1e-3);
        EXPECT_NEAR(box.y, c.expectedPx.y, 1e-3);
        EXPECT_NEAR(box.width, c.expectedPx.width, 1e-3);
        EXPECT_NEAR(box.height, c.expectedPx.height, 1e-3);
        // The anchored position is an input of the layout: resizing the canvas moves the rect but
        // must give this value back as it was set.
        EXPECT_NEAR(rt->AnchoredPosition().x, c.chain.back().position.x, 1e-4);
        EXPECT_NEAR(rt->AnchoredPosition().y, c.chain.back().position.y, 1e-4);
        TearDown();
    }
}

TEST_F(RectTransformTest, AnchoredPositionFollowsDirectMovesAndKeepsAcrossAnchorChanges) {
    RectTransform* rt = Rect("r", canvasObject, {0, 0}, {0, 0}, {.5f, .5f}, {100, 100}, {20, 20});
    // A tween or shake moves the local position: the anchored one moves along.
    const auto local = rt->LocalPosition();
    // Moves by (5, -3) past the anchored setter; with fixed anchors the same offset must appear
    // there, from (100, 100) to (105, 97).
    rt->SetLocalPosition({local.x + 5, local.y - 3, 0});
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{105, 97}));
    // New anchors keep the anchored position and move the rect.
    rt->SetAnchors({1, 1}, {1, 1});
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{105, 97}));
    // The anchor point goes from the lower left to the upper right corner of the canvas, 1280
    // right and 720 up, and the local position goes with it.
    EXPECT_NEAR(rt->LocalPosition().x, 1280 + 105, 1e-3);
    EXPECT_NEAR(rt->LocalPosition().y, 720 + 97, 1e-3);
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsGivesThatSizeOnStretchAnchors) {
    RectTransform* rt = Rect("r", canvasObject, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    // The first argument is the axis, 0 for width and 1 for height.
    rt->SetSizeWithCurrentAnchors(0, 300);
    rt->SetSizeWithCurrentAnchors(1, 200);
    EXPECT_EQ(rt->Size(), (Vec2{300, 200}));
    // On stretch anchors the delta is the wanted size less the span between the anchors, so it
    // turns negative here: 300 - 1280 = -980 and 200 - 720 = -520.
    EXPECT_EQ(rt->SizeDelta(), (Vec2{300 - 1280, 200 - 720}));
}

TEST_F(RectTransformTest, ScreenToLocalInvertsLocalToScreenThroughRotationAndScale) {
    Canvas::SetScreenSize(1920, 1080);
    RectTransform* parent =
        Rect("parent", canvasObject, {.3f, .6f}, {.3f, .6f}, {.2f, .7f}, {15, -30}, {300, 200});
    parent->SetLocalRotation(30);
    // An uneven scale above a rotated child skews it, so the way back has to invert the full
    // transform; undoing angle and scale separately would miss the skew.
    parent->SetLocalScale({2, .5f, 1});
    RectTransform* child =
        Rect("child", &parent->gameObject(), {0, 1}, {1, 1}, {0, 1}, {7, -9}, {-20, 50});
    child->SetLocalRotation(-75);
    for (const Vec2 p : {Vec2{0, 0}, Vec2{10, -20}, Vec2{-33.5f, 12.25f}, Vec2{140, 60}}) {
        const auto screen = child->LocalToScreen(p);
        // Both conversions return an optional, which must be checked before it is read.
        ASSERT_TRUE(screen);
        const auto back = child->ScreenToLocal(*screen);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x, p.x, 1e-3);
        EXPECT_NEAR(back->y, p.y, 1e-3);
    }
    // Four points at once land exactly where each one does alone (quads are
    // drawn from these, and a last-bit difference could move a pixel edge).
    const std::array<Vec2, 4> quad{Vec2{0, 0}, Vec2{10, -20}, Vec2{-33.5f, 12.25f}, Vec2{140, 60}};
    const auto corners = child->QuadToScreen(quad);
    ASSERT_TRUE(corners);
    // Compares with exact equality on purpose, while the round trip above allows for rounding.
    for (std::size_t i = 0; i < quad.size(); ++i)
        EXPECT_EQ((*corners)[i], *child->LocalToScreen(quad[i]));
    // A centred rect: the screen centre is its local origin, the top left
    // pixel corner is to the left and above (y up).
    RectTransform* centred =
        Rect("centred", canvasObject, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    const auto centre = centred->ScreenToLocal({960, 540});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 0, 1e-4);
    EXPECT_NEAR(centre->y, 0, 1e-4);
    const auto corner = centred->ScreenToLocal({0, 0});
    ASSERT_TRUE(corner);
    // The canvas scale is 1.5 here, so half the screen, 960 × 540 pixels, is 640 × 360 local
    // units. Screen y counts down and local y up, which makes the corner's y positive.
    EXPECT_NEAR(corner->x, -640, 1e-3);
    EXPECT_NEAR(corner->y, 360, 1e-3);
}

TEST_F(RectTransformTest, ScreenToLocalIsEmptyWithoutCanvasOrWithZeroScale) {
    RectTransform* flat =
        Rect("flat", canvasObject, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    // A zero scale flattens the rect to a line, so many local points share one screen point and
    // there is no inverse to return.
    flat->SetLocalScale({1, 0, 1});
    EXPECT_FALSE(flat->ScreenToLocal({640, 360}));
    EXPECT_FALSE(flat->ContainsScreenPoint({640, 360}));
    // Created straight in the scene with no canvas above it, so there is no screen to convert to
    // or from, and all three conversions come back empty.
    auto* loose =
        platform::SceneManager::Current().CreateObject("loose")->AddComponent<RectTransform>();
    EXPECT_FALSE(loose->ScreenToLocal({640, 360}));
    EXPECT_FALSE(loose->LocalToScreen({0, 0}));
    EXPECT_FALSE(loose->QuadToScreen({}));
}

}  // namespace

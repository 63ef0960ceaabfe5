// Scroll view dragging, clamping, normalized position, wheel, scrollbar and
// clipping of the content's raycasts.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"

namespace {

using platform::EventSystem;
using platform::ScrollRect;
using platform::Vec2;

class ScrollRectTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A 200 × 300 view at canvas (100, 100); a 200 × 900 list pinned at
        // its top (anchoredPosition y 0 = top; 600 = scrolled to the bottom).
        platform::Image* view = Box("view", canvasObject, {100, 100}, {200, 300});
        scroll = view->gameObject().AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->content =
            Rect("content", &view->gameObject(), {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 900});
        scroll->SetViewport(view->gameObject().GetComponent<platform::RectTransform>());
        last = &Box("last", &scroll->content->gameObject(), {0, 0}, {200, 100})->gameObject();
    }
    void Drag(Vec2 from, Vec2 to) {
        EventSystem::PointerDown(0, Screen(from));
        EventSystem::PointerMove(0, Screen(from + (to - from) * 0.5f));
        EventSystem::PointerMove(0, Screen(to));
        EventSystem::PointerUp(0, Screen(to));
    }
    ScrollRect* scroll = nullptr;
    platform::GameObject* last = nullptr;
};

TEST_F(ScrollRectTest, DraggingMovesTheContentWithinItsLimits) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    Drag({200, 150}, {200, 350});  // up by 200
    EXPECT_EQ(scroll->content->AnchoredPosition(), (Vec2{0, 200}));
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f - 200.0f / 600.0f, 1e-5);
    Drag({200, 120}, {200, 390});  // another 270, then more: clamped at 600
    Drag({200, 120}, {200, 390});
    EXPECT_EQ(scroll->content->AnchoredPosition(), (Vec2{0, 600}));
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
    // Down by 290 three times, sideways too: stops at the top, x stays.
    for (int i = 0; i < 3; ++i) Drag({200, 390}, {250, 100});
    EXPECT_EQ(scroll->content->AnchoredPosition(), (Vec2{0, 0}));
}

TEST_F(ScrollRectTest, NormalizedPositionWheelAndScrollbarMoveTheSameContent) {
    Vec2 reported{-1, -1};
    scroll->onValueChanged.AddListener([&](Vec2 p) { reported = p; });
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(scroll->content->AnchoredPosition().y, 450, 1e-3);
    EXPECT_NEAR(reported.y, 0.25f, 1e-5);

    // Wheel towards the user (negative) shows what lies further down.
    EventSystem::Wheel(Screen({200, 200}), {0, -1});
    EXPECT_NEAR(scroll->content->AnchoredPosition().y, 450 + ScrollRect::DEFAULT_SCROLL_SENSITIVITY,
                1e-3);

    platform::Image* bar = Box("bar", canvasObject, {300, 100}, {20, 300});
    auto* scrollbar = bar->gameObject().AddComponent<platform::Scrollbar>();
    scrollbar->direction = platform::Scrollbar::Direction::BottomToTop;
    scrollbar->handleRect =
        Rect("handle", &bar->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    scroll->SetVerticalScrollbar(scrollbar);
    EXPECT_NEAR(scrollbar->Size(), 300.0f / 900.0f, 1e-5);
    EXPECT_NEAR(scrollbar->Value(), scroll->VerticalNormalizedPosition(), 1e-5);
    scrollbar->SetValue(1.0f);
    EXPECT_NEAR(scroll->content->AnchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollRectTest, ContentOutsideTheViewportCannotBeHit) {
    platform::SceneManager::Update();  // first active: the viewport gets its mask
    // "last" is 800..900 down the list: below the view until scrolled there.
    const Vec2 below = Screen({150, 50});
    EXPECT_EQ(EventSystem::Raycast(below), nullptr);
    scroll->SetVerticalNormalizedPosition(0);
    const platform::Graphic* hit = EventSystem::Raycast(Screen({150, 150}));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->gameObject(), last);
}

}  // namespace

// Slider values from dragging and from code, and their change events.

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/ui/Slider.h"

namespace {

using platform::EventSystem;
using platform::RectTransform;
using platform::Slider;

class SliderTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A 200-wide slider at canvas x 100..300, y 100..120; the handle
        // 20 wide in a sliding area of the same width.
        platform::Image* back = Box("slider", canvasObject, {100, 100}, {200, 20});
        slider = back->gameObject().AddComponent<Slider>();
        RectTransform* area =
            Rect("area", &back->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        slider->handleRect =
            Rect("handle", &area->gameObject(), {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {20, 0});
        slider->handleRect->gameObject().AddComponent<platform::Image>();
        slider->fillRect =
            Rect("fill", &back->gameObject(), {0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        slider->SetMinValue(0);
        slider->SetMaxValue(10);
        slider->onValueChanged.AddListener([this](float v) { events.push_back(v); });
        slider->UpdateVisuals();
    }
    Slider* slider = nullptr;
    std::vector<float> events;
};

TEST_F(SliderTest, DraggingTheTrackJumpsThenFollowsThePointerWithinTheRange) {
    EventSystem::PointerDown(0, Screen({150, 110}));  // a quarter along
    EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
    EventSystem::PointerMove(0, Screen({152, 110}));  // moves at once, no threshold
    EventSystem::PointerMove(0, Screen({250, 110}));
    EventSystem::PointerMove(0, Screen({400, 110}));  // past the end: clamped
    EventSystem::PointerMove(0, Screen({420, 110}));  // still the end: no event
    EventSystem::PointerUp(0, Screen({420, 110}));
    EXPECT_EQ(events, (std::vector<float>{2.5f, 2.6f, 7.5f, 10.0f}));
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1.0f);
    EXPECT_EQ(slider->fillRect->AnchorMax().x, 1.0f);
    EXPECT_EQ(slider->handleRect->AnchorMin().x, 1.0f);
}

TEST_F(SliderTest, GrabbingTheHandleKeepsItsOffset) {
    slider->SetValue(5);  // handle centre at canvas x 200
    events.clear();
    EventSystem::PointerDown(0, Screen({205, 110}));
    EXPECT_TRUE(events.empty());
    EventSystem::PointerMove(0, Screen({225, 110}));
    EXPECT_EQ(events, (std::vector<float>{6.0f}));
}

TEST_F(SliderTest, CodeChangesNotifyOncePerRealChange) {
    slider->SetValue(4);
    slider->SetValue(4);
    slider->SetNormalizedValue(0.4f);
    slider->SetValueWithoutNotify(7);
    slider->SetValue(-3);
    EXPECT_EQ(events, (std::vector<float>{4.0f, 0.0f}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);

    events.clear();
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    slider->SetValue(2.6f);  // rounds to 3 again
    slider->SetMaxValue(2);  // the value no longer fits: clamped, notified
    EXPECT_EQ(events, (std::vector<float>{3.0f, 2.0f}));
}

TEST_F(SliderTest, NonInteractableSliderIgnoresThePointer) {
    slider->interactable = false;
    EventSystem::PointerDown(0, Screen({150, 110}));
    EventSystem::PointerMove(0, Screen({250, 110}));
    EXPECT_TRUE(events.empty());
}

}  // namespace

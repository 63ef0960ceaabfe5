// Button clicks through the event system, configured and code listeners.

#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace {

using platform::Button;
using platform::EventSystem;

// Puts one 100 × 100 image with a Button on it at the canvas origin before each test. The image
// doubles as the button's target graphic, so its tint shows the button's state.
class ButtonTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        image = Box("button", canvasObject, {0, 0}, {100, 100});
        button = image->gameObject().AddComponent<Button>();
        button->targetGraphic = image;
    }
    // Presses and lifts pointer 0 at one point, the centre of the image. The click thus takes the
    // whole way through the raycast and the event system instead of calling the button directly.
    void Tap() {
        EventSystem::PointerDown(0, Screen({50, 50}));
        EventSystem::PointerUp(0, Screen({50, 50}));
    }
    platform::Image* image = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, ConfiguredListenersSwitchAsASetAndSurviveRemoveAll) {
    std::string calls;
    button->onClick.AddConfigured([&] { calls += "c1 "; });
    button->onClick.AddConfigured([&] { calls += "c2 "; });
    const auto id = button->onClick.AddListener([&] { calls += "code "; });
    Tap();
    EXPECT_EQ(calls, "c1 c2 code ");

    calls.clear();
    button->onClick.SetConfiguredEnabled(false);
    Tap();
    EXPECT_EQ(calls, "code ");

    calls.clear();
    button->onClick.SetConfiguredEnabled(true);
    button->onClick.RemoveListener(id);
    button->onClick.AddListener([&] { calls += "code2 "; });
    // Takes out code2 only: the two configured listeners are a set of their own and run again in
    // the next tap.
    button->onClick.RemoveAllListeners();
    Tap();
    EXPECT_EQ(calls, "c1 c2 ");
    EXPECT_EQ(button->onClick.ConfiguredCount(), 2);
    EXPECT_EQ(button->onClick.ListenerCount(), 0);
}

TEST_F(ButtonTest, SubscriptionEndsItsListenerAndACloneKeepsOnlyConfiguredOnes) {
    int configured = 0, code = 0;
    button->onClick.AddConfigured([&] { ++configured; });
    platform::Subscription sub = button->onClick.Subscribe([&] { ++code; });
    // A listener added during a click runs from the next click on.
    button->onClick.AddListener([&] { button->onClick.AddListener([&] { code += 100; }); });
    Tap();
    EXPECT_EQ(code, 1);
    sub.Dispose();
    // The first tap ran sub once and added one inner listener. This tap runs that one for 100,
    // while the one added during this tap still waits, so code ends at 101.
    Tap();
    EXPECT_EQ(code, 1 + 100);

    platform::GameObject* copy = button->gameObject().Clone();
    auto* copied = copy->GetComponent<Button>();
    // The reference inside the cloned object leads to the clone's own image, not back to the
    // original's.
    EXPECT_EQ(copied->targetGraphic, copy->GetComponent<platform::Image>());
    EXPECT_EQ(copied->onClick.ConfiguredCount(), 1);
    EXPECT_EQ(copied->onClick.ListenerCount(), 0);
    configured = 0;
    // The cloned listener still captures this test's counter by reference, so a press of the copy
    // shows here.
    copied->Press();
    EXPECT_EQ(configured, 1);
}

TEST_F(ButtonTest, NonInteractableButtonOrGroupIgnoresClicks) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->interactable = false;
    Tap();
    EXPECT_EQ(clicks, 0);
    // Switching interactable off shows in the tint as well as in the missing click.
    EXPECT_EQ(image->Tint(), button->colors.disabled);

    button->interactable = true;
    auto* group = canvasObject->AddComponent<platform::CanvasGroup>();
    group->interactable = false;
    Tap();
    EXPECT_EQ(clicks, 0);
    // The group still blocks raycasts: the press did not fall through.
    EXPECT_EQ(EventSystem::Raycast(Screen({50, 50})), image);

    group->interactable = true;
    Tap();
    EXPECT_EQ(clicks, 1);
}

}  // namespace

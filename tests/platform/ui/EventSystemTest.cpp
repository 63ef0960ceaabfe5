// Raycasts, pointer event delivery, pointer ids, clicks and the back key.

#include <gtest/gtest.h>

#include "HandlerLog.h"
#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollRect.h"

namespace {

using platform::CanvasGroup;
using platform::EventSystem;
using platform::GameObject;
using platform::Image;
using platform::Vec2;
using uitest::HandlerLog;
using uitest::Take;

// Tests read event order from one shared list: a HandlerLog put on an object appends to `log`, and
// Take returns the entries joined by spaces and empties the list, so each expectation covers only
// what happened since the previous Take.
class EventSystemTest : public uitest::UiFixture {
  protected:
    std::vector<std::string> log;

    // `id` starts every entry of this object, followed by the event and the pointer id:
    // "s0.Enter:0" is pointer 0 entering the object logged as "s0".
    HandlerLog* Logged(GameObject* object, const std::string& id) {
        return object->AddComponent<HandlerLog>(&log, id);
    }
};

TEST_F(EventSystemTest, RaycastFindsTheTopmostGraphicThatCanBeHit) {
    // back (under everything) ← panel with a group ← front, all overlapping
    // at the canvas point (50, 50).
    struct Case {
        const char* name;
        bool blocksRaycasts;
        bool groupEnabled;
        bool frontTarget;
        bool frontActive;
        const char* expected;
    };
    // The first row has every flag on and the others switch off one flag each, except the disabled
    // group: it keeps blocksRaycasts off as well, so that hitting "front" shows the group's
    // setting was ignored.
    const Case cases[] = {
        {"front on top", true, true, true, true, "front"},
        {"front not a target: the panel's own image", true, true, false, true, "panel"},
        {"group blocks nothing: through to the back", false, true, true, true, "back"},
        {"a disabled group does not count", false, false, true, true, "front"},
        {"inactive front is skipped", true, true, true, false, "panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own scene, so boxes of an earlier case can't be hit in a later one.
        // GoogleTest also calls SetUp before the body and TearDown after it, so both must bear
        // being called twice in a row.
        SetUp();
        Box("back", canvasObject, {0, 0}, {200, 200});
        Image* panel = Box("panel", canvasObject, {0, 0}, {100, 100});
        auto* group = panel->gameObject().AddComponent<CanvasGroup>();
        group->blocksRaycasts = c.blocksRaycasts;
        group->SetEnabled(c.groupEnabled);
        // A child of the panel, so the panel's group decides for it too. It spans 25 to 75 on both
        // axes and therefore covers the tested point (50, 50).
        Image* front = Box("front", &panel->gameObject(), {25, 25}, {50, 50});
        front->raycastTarget = c.frontTarget;
        front->gameObject().SetActive(c.frontActive);
        platform::Graphic* hit = EventSystem::Raycast(Screen({50, 50}));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->gameObject().name(), c.expected);
        // The largest box, "back", ends at 200, so nothing lies under (300, 300).
        EXPECT_EQ(EventSystem::Raycast(Screen({300, 300})), nullptr);
        TearDown();
    }
}

TEST_F(EventSystemTest, HitFilterAndLaterCanvasDecideTheHit) {
    Image* a = Box("a", canvasObject, {0, 0}, {100, 100});
    Image* b = Box("b", canvasObject, {0, 0}, {100, 100});
    // The filter receives screen coordinates while the test points are canvas ones; Screen must
    // map x = 20 below 50 and x = 70 to 50 or more. Where the filter refuses, the hit falls
    // through to the sibling beneath, `a`.
    b->hitFilter = [](Vec2 screen) { return screen.x < 50; };
    EXPECT_EQ(EventSystem::Raycast(Screen({20, 20})), b);
    EXPECT_EQ(EventSystem::Raycast(Screen({70, 20})), a);
    // A canvas with a higher sort order lies on top, whatever the hierarchy.
    GameObject* over = Object("Over", nullptr);
    over->AddComponent<platform::RectTransform>();
    over->AddComponent<platform::Canvas>()->sortOrder = 1;
    // Starts above the other canvas (2 against 1), so `b` wins although `c` was created last.
    // Lowering it to 0 below flips the result with no other call in between, so a changed order
    // must count at the next raycast.
    canvas->sortOrder = 2;
    Image* c = Box("c", over, {0, 0}, {100, 100});
    EXPECT_EQ(EventSystem::Raycast(Screen({20, 20})), b);
    canvas->sortOrder = 0;
    EXPECT_EQ(EventSystem::Raycast(Screen({20, 20})), c);
}

TEST_F(EventSystemTest, FingerSlidingAcrossStackedImagesEntersEachInOrderWithItsId) {
    // Three strings stacked from the top, each 80 high, as siblings.
    GameObject* strings[3];
    for (int i = 0; i < 3; ++i) {
        // The bottoms are at 500, 420 and 340, so s0 covers y 500 to 580, s1 420 to 500 and s2 340
        // to 420, without gaps.
        strings[i] = &Box("s" + std::to_string(i), canvasObject,
                          {0, 500.0f - 80.0f * static_cast<float>(i)}, {1000, 80})
                          ->gameObject();
        Logged(strings[i], "s" + std::to_string(i));
    }
    EventSystem::PointerDown(0, Screen({100, 540}));
    // Steps of 20 are smaller than a string's height of 80, so no string is jumped over. The
    // finger ends at 360, on s2, yet Up goes to s0, which took the press, and no Click follows.
    for (float y = 540; y >= 360; y -= 20) EventSystem::PointerMove(0, Screen({100, y}));
    EventSystem::PointerUp(0, Screen({100, 360}));
    EXPECT_EQ(Take(log),
              "s0.Enter:0 s0.Down:0 s0.Exit:0 s1.Enter:0 s1.Exit:0 s2.Enter:0 s0.Up:0 s2.Exit:0");

    // A second finger while the first is down is 1; the mouse is -1.
    EventSystem::PointerDown(0, Screen({100, 540}));
    EventSystem::PointerDown(1, Screen({200, 460}));
    EventSystem::PointerMove(1, Screen({200, 380}));
    // Hover is kept per pointer: s0 gets an Enter for the mouse although finger 0 is still on it.
    EventSystem::PointerMove(-1, Screen({300, 540}));
    EXPECT_EQ(Take(log),
              "s0.Enter:0 s0.Down:0 s1.Enter:1 s1.Down:1 s1.Exit:1 s2.Enter:1 s0.Enter:-1");
    EXPECT_EQ(eventSystem->HoveredObject(1), strings[2]);
    EXPECT_EQ(eventSystem->HoveredObject(-1), strings[0]);
}

TEST_F(EventSystemTest, EnterAndExitReachAncestorsOnlyWhenCrossingTheirBorder) {
    GameObject* panel = &Box("panel", canvasObject, {0, 0}, {400, 100})->gameObject();
    Logged(panel, "panel");
    GameObject* left = &Box("left", panel, {0, 0}, {200, 100})->gameObject();
    Logged(left, "left");
    GameObject* right = &Box("right", panel, {200, 0}, {200, 100})->gameObject();
    Logged(right, "right");
    EventSystem::PointerMove(-1, Screen({50, 50}));
    // From x = 50 to 250 the pointer passes from left to right but stays within the panel's 0 to
    // 400, so the panel gets neither Exit nor Enter. At 600 it leaves both, child first.
    EventSystem::PointerMove(-1, Screen({250, 50}));
    EventSystem::PointerMove(-1, Screen({600, 50}));
    EXPECT_EQ(Take(log),
              "left.Enter:-1 panel.Enter:-1 left.Exit:-1 right.Enter:-1 right.Exit:-1 "
              "panel.Exit:-1");
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameObjectWithoutADrag) {
    GameObject* a = &Box("a", canvasObject, {0, 0}, {100, 100})->gameObject();
    Logged(a, "a");
    GameObject* b = &Box("b", canvasObject, {200, 0}, {100, 100})->gameObject();
    Logged(b, "b");

    EventSystem::PointerDown(0, Screen({50, 50}));
    // No move precedes this release at a slightly different point. It still counts as a click
    // because the point is on `a`; Click comes after Up, and the finger's Exit last.
    EventSystem::PointerUp(0, Screen({52, 50}));
    EXPECT_EQ(Take(log), "a.Enter:0 a.Down:0 a.Up:0 a.Click:0 a.Exit:0");

    EventSystem::PointerDown(0, Screen({50, 50}));
    EventSystem::PointerMove(0, Screen({250, 50}));
    EventSystem::PointerUp(0, Screen({250, 50}));
    EXPECT_EQ(Take(log), "a.Enter:0 a.Down:0 a.Exit:0 b.Enter:0 a.Up:0 b.Exit:0");

    // Leaving and coming back is still a click (no drag handler here).
    EventSystem::PointerDown(-1, Screen({50, 50}));
    EventSystem::PointerMove(-1, Screen({250, 50}));
    EventSystem::PointerMove(-1, Screen({50, 50}));
    // A mouse goes on hovering after its button is released, so unlike the finger cases above no
    // Exit ends this log.
    EventSystem::PointerUp(-1, Screen({50, 50}));
    EXPECT_EQ(Take(log),
              "a.Enter:-1 a.Down:-1 a.Exit:-1 b.Enter:-1 b.Exit:-1 a.Enter:-1 "
              "a.Up:-1 a.Click:-1");
}

TEST_F(EventSystemTest, ADragOfAnAncestorTakesThePressAndNoClickFollows) {
    Image* view = Box("view", canvasObject, {0, 0}, {400, 400});
    auto* scroll = view->gameObject().AddComponent<platform::ScrollRect>();
    scroll->content =
        Rect("content", &view->gameObject(), {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 800});
    // The content is 800 high and hangs from the top of the 400 high view, so the item's 700 to
    // 800 lies at 300 to 400 in the view, under the press at y = 350.
    GameObject* item =
        &Box("item", &scroll->content->gameObject(), {0, 700}, {400, 100})->gameObject();
    Logged(item, "item");
    const Vec2 start = Screen({50, 350});
    EventSystem::PointerDown(0, start);
    EventSystem::PointerMove(0, start + Vec2{0, -5});  // under the threshold
    EXPECT_FALSE(scroll->IsDragging());
    // The threshold must lie between the 5 of the previous move and these 30.
    EventSystem::PointerMove(0, start + Vec2{0, -30});
    EXPECT_TRUE(scroll->IsDragging());
    EventSystem::PointerUp(0, start + Vec2{0, -30});
    // The log is read only after the release, so it shows that the item gets its Up without a
    // Click, but not whether Up came when the drag began or at the release.
    EXPECT_EQ(Take(log), "item.Enter:0 item.Down:0 item.Up:0 item.Exit:0");
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(EventSystemTest, DisablingTheEventSystemEndsPointersAndStopsInput) {
    GameObject* a = &Box("a", canvasObject, {0, 0}, {100, 100})->gameObject();
    Logged(a, "a");
    EventSystem::PointerDown(0, Screen({50, 50}));
    // Disabling must itself deliver Up and Exit, as the log is read before any further input. No
    // Click is sent, though the finger is still over the pressed object.
    eventSystem->SetEnabled(false);
    EXPECT_EQ(Take(log), "a.Enter:0 a.Down:0 a.Up:0 a.Exit:0");
    EventSystem::PointerMove(0, Screen({60, 50}));
    EventSystem::PointerUp(0, Screen({60, 50}));
    EventSystem::PointerDown(-1, Screen({50, 50}));
    EXPECT_EQ(Take(log), "");
    eventSystem->SetEnabled(true);
    // The finger enters again but gets no Down: the press that was cut off isn't resumed.
    EventSystem::PointerMove(0, Screen({60, 50}));
    EXPECT_EQ(Take(log), "a.Enter:0");
}

TEST_F(EventSystemTest, ADestroyedObjectIsForgottenByThePointerOverIt) {
    GameObject* a = &Box("a", canvasObject, {0, 0}, {100, 100})->gameObject();
    Logged(a, "a");
    GameObject* b = &Box("b", canvasObject, {200, 0}, {100, 100})->gameObject();
    Logged(b, "b");
    EventSystem::PointerDown(0, Screen({50, 50}));
    GameObject::Destroy(a);
    // The destruction is carried through before the pointer moves again. After that `a` must get
    // neither Exit nor Up, and the release over `b` is no click, since `b` never had the press.
    platform::SceneManager::EndOfFrame();
    EventSystem::BeginFrame();
    EventSystem::PointerMove(0, Screen({250, 50}));
    EventSystem::PointerUp(0, Screen({250, 50}));
    EXPECT_EQ(Take(log), "a.Enter:0 a.Down:0 b.Enter:0 b.Exit:0");
}

TEST_F(EventSystemTest, BackKeyIsDownAndUpOnlyInTheFrameItChanged) {
    EventSystem::BeginFrame();
    EventSystem::BackKey(true);
    EventSystem::BackKey(true);  // a repeat of the held key
    EXPECT_TRUE(EventSystem::BackKeyDown());
    EXPECT_FALSE(EventSystem::BackKeyUp());
    EXPECT_TRUE(EventSystem::BackKeyHeld());
    EventSystem::BeginFrame();
    // Only the change expires with the frame; the key itself is still held here.
    EXPECT_FALSE(EventSystem::BackKeyDown());
    EventSystem::BackKey(false);
    EXPECT_TRUE(EventSystem::BackKeyUp());
    EventSystem::BeginFrame();
    EXPECT_FALSE(EventSystem::BackKeyUp());
    // A press and release within one frame shows both; the next frame neither,
    // even when the back end forgets BeginFrame.
    EventSystem::BackKey(true);
    EventSystem::BackKey(false);
    EXPECT_TRUE(EventSystem::BackKeyDown());
    EXPECT_TRUE(EventSystem::BackKeyUp());
    // Advancing the clock alone must also end the key's frame, as no BeginFrame comes before the
    // checks.
    platform::Time::Advance(1.0f / 60);
    EXPECT_FALSE(EventSystem::BackKeyDown());
    EXPECT_FALSE(EventSystem::BackKeyUp());
    // Pointer input off does not stop the key.
    eventSystem->SetEnabled(false);
    // The key was released above, so this is a new press and not a repeat.
    EventSystem::BackKey(true);
    EXPECT_TRUE(EventSystem::BackKeyDown());
}

// A back end that waits on input between frames (the window, the browser
// page) hands a key that arrives then to the next frame: after the frame
// has ended (BeginFrame) and before the clock of the next one.
TEST_F(EventSystemTest, ABackKeyBetweenFramesIsSeenByTheNextFrameOnly) {
    EventSystem::BeginFrame();
    // A plain BackKey here would be lost, since the Advance that follows ends its frame, as the
    // previous test shows. This call has to carry both the press and the release across that one
    // Advance, and no further.
    EventSystem::BackKeyBetweenFrames(true);
    EventSystem::BackKeyBetweenFrames(false);
    platform::Time::Advance(1.0f / 60);
    EXPECT_TRUE(EventSystem::BackKeyDown());
    EXPECT_TRUE(EventSystem::BackKeyUp());
    EventSystem::BeginFrame();
    platform::Time::Advance(1.0f / 60);
    EXPECT_FALSE(EventSystem::BackKeyDown());
    EXPECT_FALSE(EventSystem::BackKeyUp());
}

}  // namespace

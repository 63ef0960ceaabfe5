/*
 * Checks when a popup blur turns on and off, and what it then draws. A base fixture builds one
 * blur watching two closed popups and a camera image; two fixtures derived from it add software
 * renderers, so pixels can be read back without a window. One of them calls the blur directly on a
 * source and a target texture, the other draws whole canvases through the backdrop the blur
 * installs. The tests on kept images draw several times with one renderer and compare the bytes
 * with a reference drawn without the reuse under test.
 */
#include "ui/Blur.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "ui/ShellFixture.h"

namespace {

using platform::Color;
using platform::GameObject;

constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// Scales the 0 to 1 channel to 0 to 255 and rounds to nearest: 0.5 gives 127.5, plus 0.5 is 128.
// One channel is enough where it is used, since those pictures hold only black, white and the
// greys between.
int Red(const platform::Bitmap& image, int x, int y) {
    return static_cast<int>(image.Pixel(x, y).r * 255.0f + 0.5f);
}

class PopupBlurTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        first = Object("First");
        second = Object("Second");
        // Both popups are closed before the blur exists, so it starts off and a test decides which
        // one opens first.
        first->SetActive(false);
        second->SetActive(false);
        camObject = Object("Cam");
        cam = camObject->AddComponent<platform::Image>();
        cam->SetEnabled(false);
        blurObject = Object("Blur");
        blurObject->SetActive(false);  // configured before creation
        blur = blurObject->AddComponent<ui::Blur>();
        // The list and the camera image are set while the object is inactive, so they are in place
        // when the activation below brings the blur to life.
        blur->popups = {first, second};
        blur->cam = cam;
        blurObject->SetActive(true);
    }

    GameObject* first = nullptr;
    GameObject* second = nullptr;
    GameObject* camObject = nullptr;
    platform::Image* cam = nullptr;
    GameObject* blurObject = nullptr;
    ui::Blur* blur = nullptr;
};

// The open popups go through none, first, both, second, none. Closing the first while the second
// is still open must not end the blur; only the last one to close does.
TEST_F(PopupBlurTest, IsOnWhileAnyPopupIsOpen) {
    EXPECT_FALSE(blur->blur);
    first->SetActive(true);
    EXPECT_TRUE(blur->blur);
    EXPECT_TRUE(cam->enabled());
    second->SetActive(true);
    EXPECT_TRUE(blur->blur);
    first->SetActive(false);
    EXPECT_TRUE(blur->blur);
    EXPECT_TRUE(cam->enabled());
    second->SetActive(false);
    EXPECT_FALSE(blur->blur);
    EXPECT_FALSE(cam->enabled());
}

// The camera image is written on a change of the blur, not on a popup's change. Opening the second
// popup leaves the blur on, so the image keeps the disabled state set from outside.
TEST_F(PopupBlurTest, TheCameraChangesOnlyWhenTheBlurDoes) {
    first->SetActive(true);
    cam->SetEnabled(false);   // someone else's change
    second->SetActive(true);  // the blur was already on: the camera is left alone
    EXPECT_FALSE(cam->enabled());
}

// The popup's own active flag stays set throughout; only its parent is switched. A blur that
// looked at that flag alone would stay on behind a hidden screen.
TEST_F(PopupBlurTest, FollowsActivityInHierarchy) {
    GameObject* parent = Object("Screen");
    second->SetParent(parent);
    second->SetActive(true);
    EXPECT_TRUE(blur->blur);
    parent->SetActive(false);
    EXPECT_FALSE(blur->blur);
    parent->SetActive(true);
    EXPECT_TRUE(blur->blur);
}

TEST_F(PopupBlurTest, ADestroyedPopupCountsAsClosed) {
    first->SetActive(true);
    // The object is not closed first, so its destruction alone has to end the blur. The frame lets
    // the destruction take effect before the check; after it, the pointer in first must not be
    // used.
    GameObject::Destroy(first);
    Frame();
    EXPECT_FALSE(blur->blur);
    second->SetActive(true);
    EXPECT_TRUE(blur->blur);
}

// The popup is already open and does not change afterwards, so the blur has to look at its state
// when it is activated. The null entry checks that an empty slot in the list is passed over.
TEST_F(PopupBlurTest, APopupOpenAtCreationTurnsTheBlurOn) {
    GameObject* open = Object("Open");
    GameObject* holder = Object("Holder");
    holder->SetActive(false);
    auto* other = holder->AddComponent<ui::Blur>();
    other->popups = {open, nullptr};
    holder->SetActive(true);
    EXPECT_TRUE(other->blur);
}

TEST_F(PopupBlurTest, WithoutPopupsTheBlurStaysOff) {
    auto* bare = Object("Bare")->AddComponent<ui::Blur>();
    EXPECT_FALSE(bare->blur);
}

// The backdrop is one static slot of Canvas, not a member of a canvas. Deactivating the blur
// empties it, and so does resetting the run state while the blur is still active, so no pointer is
// left for the next run.
TEST_F(PopupBlurTest, InstallsItselfAsTheScreensBackdropWhileActive) {
    EXPECT_EQ(platform::Canvas::Backdrop(), blur);
    blurObject->SetActive(false);
    EXPECT_EQ(platform::Canvas::Backdrop(), nullptr);
    blurObject->SetActive(true);
    platform::SceneManager::ResetRunState();
    EXPECT_EQ(platform::Canvas::Backdrop(), nullptr);
}

// ---- the picture ----

class PopupBlurImageTest : public PopupBlurTest {
  protected:
    void SetUp() override {
        PopupBlurTest::SetUp();
        // Odd sides make the halving inexact. Columns 0 to 539 of the source are black and 540 to
        // 1080 white.
        renderer = platform::Renderer::Software(1081, 721);
        ASSERT_NE(renderer, nullptr);
        source = platform::Texture::CreateTarget(*renderer, 1081, 721);
        destination = platform::Texture::CreateTarget(*renderer, 1081, 721);
        renderer->SetTarget(source.get());
        renderer->Clear(BLACK);
        renderer->FillRect({540, 0, 541, 721}, WHITE);  // a hard edge at x = 540
    }

    platform::Bitmap Render() {
        blur->RenderImage(*renderer, *source, destination.get());
        // The destination is made the current target so that the pixels read are the result and
        // not the source.
        renderer->SetTarget(destination.get());
        return renderer->ReadPixels();
    }

    // Members are destroyed in reverse order, so the textures go before the renderer they were
    // made with. Keep the renderer first.
    std::unique_ptr<platform::Renderer> renderer;
    std::unique_ptr<platform::Texture> source;
    std::unique_ptr<platform::Texture> destination;
};

// 1081 halves to 540.5 and becomes 540. A side of 1 would become 0 and is held at 1, so the image
// is never empty.
TEST_F(PopupBlurImageTest, HalfSizeHalvesEachSideRoundingDown) {
    EXPECT_EQ(ui::Blur::HalfSize(1081, 721), (std::pair{540, 360}));
    EXPECT_EQ(ui::Blur::HalfSize(1280, 720), (std::pair{640, 360}));
    EXPECT_EQ(ui::Blur::HalfSize(1, 1), (std::pair{1, 1}));
}

TEST_F(PopupBlurImageTest, OffCopiesTheSourceUnchanged) {
    // No half-size images exist before or after the drawing: a blur that is off must not make
    // them.
    EXPECT_EQ(blur->TemporarySize(), (std::pair{0, 0}));
    const platform::Bitmap out = Render();
    EXPECT_EQ(Red(out, 539, 300), 0);
    EXPECT_EQ(Red(out, 540, 300), 255);
    EXPECT_EQ(blur->TemporarySize(), (std::pair{0, 0}));
}

TEST_F(PopupBlurImageTest, OnBlursThroughHalfSizeImages) {
    first->SetActive(true);
    const platform::Bitmap out = Render();
    EXPECT_EQ(blur->TemporarySize(), (std::pair{540, 360}));
    ASSERT_EQ(out.Width(), 1081);
    EXPECT_LT(Red(out, 20, 300), 5);  // far from the edge: as it was
    EXPECT_GT(Red(out, 1060, 300), 250);
    int between = 0;
    // Counts the columns with a red of 11 to 244 among the 21 around the edge. An unblurred edge
    // would give 0.
    for (int x = 530; x <= 550; ++x) {
        const int v = Red(out, x, 300);
        if (v > 10 && v < 245) ++between;
    }
    EXPECT_GE(between, 6);  // the edge became a ramp
}

// ---- the screen: lower canvases blurred, the popups' canvas sharp ----

class PopupBlurScreenTest : public PopupBlurTest {
  protected:
    // With anchors and pivot at the parent's lower left corner, min is the box's own lower left
    // corner in canvas pixels, y upwards.
    static platform::Image* Box(GameObject* parent, platform::Vec2 min, platform::Vec2 size,
                                Color color) {
        GameObject* object = Object("Box", parent);
        auto* rt = object->AddComponent<platform::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(min);
        auto* image = object->AddComponent<platform::Image>();
        image->color = color;
        return image;
    }

    static platform::Canvas* MakeCanvas(const char* name, int sortOrder) {
        GameObject* object = Object(name);
        object->AddComponent<platform::RectTransform>();
        auto* canvas = object->AddComponent<platform::Canvas>();
        canvas->sortOrder = sortOrder;
        return canvas;
    }

    void SetUp() override {
        PopupBlurTest::SetUp();
        platform::Canvas* screens = MakeCanvas("Screens", 0);
        screenCanvas = screens;
        Box(&screens->gameObject(), {640, 0}, {640, 720}, WHITE);  // right half white
        platform::Canvas* popupCanvas = MakeCanvas("Popups", 10);
        first->SetParent(&popupCanvas->gameObject());
        // A black popup panel on the white half, its left side at x = 900.
        Box(first, {900, 200}, {200, 300}, BLACK);
        // Marks the border between blurred and sharp: canvases sorted below this one go into the
        // backdrop.
        blur->popupCanvas = popupCanvas;
        renderer = platform::Renderer::Software(1280, 720);
        ASSERT_NE(renderer, nullptr);
    }

    // Draws with the fixture's one renderer, so a backdrop kept by an earlier call can be used
    // again by the next.
    platform::Bitmap Screen() {
        platform::Canvas::RenderScreen(*renderer);
        renderer->Present();
        return renderer->ReadPixels();
    }

    // A plain shade over the screen but for its lowest 60 pixels, on the
    // popup itself: the first thing the popups' canvas draws.
    platform::Image* ShadeOnPopup(Color color) {
        auto* rt = first->AddComponent<platform::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({1280, 660});
        rt->SetAnchoredPosition({0, 60});
        auto* image = first->AddComponent<platform::Image>();
        image->color = color;
        return image;
    }

    // The screen as a renderer that has kept nothing draws it.
    static platform::Bitmap Fresh() {
        // This renderer lives for one call, so nothing from an earlier drawing can hide a stale
        // part.
        auto other = platform::Renderer::Software(1280, 720);
        platform::Canvas::RenderScreen(*other);
        other->Present();
        return other->ReadPixels();
    }

    // Counts the columns from `from` to `to`, both included, that are neither near black nor near
    // white. A sharp edge gives 0, a soft one several.
    static int Ramp(const platform::Bitmap& image, int from, int to, int y) {
        int between = 0;
        for (int x = from; x <= to; ++x) {
            const int v = Red(image, x, y);
            if (v > 40 && v < 235) ++between;
        }
        return between;
    }

    std::unique_ptr<platform::Renderer> renderer;
    platform::Canvas* screenCanvas = nullptr;
};

TEST_F(PopupBlurScreenTest, OnlyWhatLiesBelowThePopupsIsBlurred) {
    platform::Bitmap sharp = Screen();
    EXPECT_EQ(Ramp(sharp, 630, 650, 100), 0);

    first->SetActive(true);
    ASSERT_TRUE(blur->blur);
    platform::Bitmap blurred = Screen();
    // Pixel rows count from the top, so row 100 is canvas height 620, above the panel, and crosses
    // only the edge at x = 640. Row 360 goes through the panel, which spans rows 220 to 520.
    EXPECT_GE(Ramp(blurred, 630, 650, 100), 6);  // the screen's edge is soft
    EXPECT_EQ(Ramp(blurred, 890, 910, 360), 0);  // the popup's edge is not
    EXPECT_EQ(Red(blurred, 1000, 360), 0);
    EXPECT_GT(Red(blurred, 880, 360), 235);

    first->SetActive(false);
    platform::Bitmap again = Screen();
    EXPECT_EQ(Ramp(again, 630, 650, 100), 0);
}

// While the popup stays open the blurred screen is kept, and made again when
// what lies below the popup changes.
TEST_F(PopupBlurScreenTest, TheKeptBackdropFollowsChangesBelowThePopup) {
    platform::Image* box = Box(&screenCanvas->gameObject(), {100, 100}, {200, 200}, WHITE);
    platform::Image* shade = ShadeOnPopup(BLACK.WithAlpha(0.35f));
    first->SetActive(true);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes are not undone: each case starts from what the one before left, so the box is
    // recoloured, then moved, then hidden. The last case changes the popup itself rather than what
    // lies below it.
    const Case cases[] = {
        {"nothing", [] {}},
        {"a colour",
         [&] {
             box->color = {0.2f, 0.9f, 0.4f, 1.0f};
         }},
        {"a move",
         [&] {
             box->rectTransform().SetAnchoredPosition({300, 50});
         }},
        {"a new picture (a toast)",
         [&] {
             Box(&screenCanvas->gameObject(), {20, 600}, {400, 60}, WHITE);
         }},
        {"one gone", [&] { box->gameObject().SetActive(false); }},
        {"the popup's shade fading", [&] { shade->color = BLACK.WithAlpha(0.2f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen();  // kept
        c.change();
        const platform::Bitmap shown = Screen();
        // Compared as a bool, so a failure names the case without printing the images' bytes.
        EXPECT_TRUE(shown.Bytes() == Fresh().Bytes());
    }
}

// While a popup stays open, a small change below it (a pulsing light) makes
// only the part of the backdrop it reaches again: over several frames of
// change the screen keeps the bytes of one made from scratch. The patterned
// background is a scaled picture under every change, and a part drawn again
// must not cut it differently.
TEST_F(PopupBlurScreenTest, APartMadeAgainGivesTheBytesOfAWholeNewBackdrop) {
    // Stretched to 1280 by 720, a pattern pixel is about 34.6 by 31.3 screen pixels, so its
    // borders fall between whole pixels and a differently cut part would show. Blue jumps between
    // neighbours: 0 at (0, 0), 0.7 at (1, 0), 0.3 at (2, 0).
    platform::Bitmap pattern(37, 23);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            pattern.SetPixel(x, y,
                             {static_cast<float>(x) / 36.0f, static_cast<float>(y) / 22.0f,
                              static_cast<float>((x * 7 + y * 3) % 11) / 10.0f, 1.0f});
        }
    }
    platform::Image* background = Box(&screenCanvas->gameObject(), {0, 0}, {1280, 720}, WHITE);
    background->sprite = platform::Sprite::FromImage(std::move(pattern));
    // The translucent box added further down overlaps this one only in x 330 to 370, y 400 to 420,
    // and reaches 20 pixels below it.
    platform::Image* light = Box(&screenCanvas->gameObject(), {300, 400}, {120, 60}, WHITE);
    platform::Image* mover = Box(&screenCanvas->gameObject(), {500, 200}, {40, 40}, BLACK);
    platform::Image* leaving = Box(&screenCanvas->gameObject(), {100, 100}, {50, 50}, BLACK);
    // 1255 + 25 and 695 + 25 end exactly at 1280 and 720, so the changed part touches two borders
    // of the screen.
    platform::Image* corner =
        Box(&screenCanvas->gameObject(), {1255, 695}, {25, 25}, {0.9f, 0.2f, 0.1f, 1.0f});
    // Over the light: drawn again whole where the light changes.
    Box(&screenCanvas->gameObject(), {330, 380}, {40, 40}, {0.1f, 0.3f, 0.9f, 0.7f});
    ShadeOnPopup(BLACK.WithAlpha(0.35f));
    first->SetActive(true);
    struct Case {
        const char* what;
        std::function<void(int frame)> change;
    };
    const Case cases[] = {
        {"a light pulsing",
         [&](int frame) { light->color = WHITE.WithAlpha(0.2f * static_cast<float>(frame)); }},
        {"a box moving",
         [&](int frame) {
             // Each step is 7 pixels for a box 40 wide, so old and new places overlap and the
             // strip it leaves must show the background again.
             mover->rectTransform().SetAnchoredPosition(
                 {500.0f + 7.0f * static_cast<float>(frame), 200.0f});
         }},
        {"a box gone and back",
         [&](int frame) { leaving->gameObject().SetActive(frame % 2 == 1); }},
        {"a colour at the screen's corner",
         [&](int frame) {
             corner->color = {0.2f * static_cast<float>(frame), 0.9f, 0.5f, 1.0f};
         }},
        {"all of them, over too much of the screen for a part",
         [&](int frame) {
             light->color = WHITE.WithAlpha(1.0f - 0.2f * static_cast<float>(frame));
             mover->rectTransform().SetAnchoredPosition(
                 {600.0f, 300.0f - 9.0f * static_cast<float>(frame)});
             // The box was left hidden by its own case at frame 4, so here it returns at frame 2
             // and ends visible.
             leaving->gameObject().SetActive(frame % 2 == 0);
             corner->color = {0.9f, 0.2f * static_cast<float>(frame), 0.1f, 1.0f};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen();  // the backdrop made whole
        // Only the state after four changes is compared, so an error in any redrawn part that is
        // not drawn over later is still there to be seen.
        for (int frame = 1; frame <= 4; ++frame) {
            c.change(frame);
            Screen();
        }
        const platform::Bitmap shown = Screen();  // before Fresh, which keeps nothing
        EXPECT_TRUE(shown.Bytes() == Fresh().Bytes());
    }
}

// The popup's plain shade is drawn once onto the kept backdrop rather than
// every frame on the screen: the same bytes as a shade drawn over it all.
TEST_F(PopupBlurScreenTest, APopupsShadeOnTheKeptBackdropGivesTheSameBytes) {
    const Color shadeColour = BLACK.WithAlpha(0.35f);
    platform::Image* shade = ShadeOnPopup(shadeColour);
    first->SetActive(true);
    // Disabling the image leaves the popup open, so the backdrop is blurred as before but without
    // its shade.
    shade->SetEnabled(false);
    Screen();
    // The popup's panel is black, so a shade over it changes nothing there.
    renderer->DrawQuad(nullptr, {}, {{{0, 0}, {1280, 0}, {1280, 660}, {0, 660}}}, shadeColour);
    // The quad covers pixel rows 0 to 660 from the top, which are canvas heights 60 to 720, the
    // same area as the popup's shade.
    renderer->Present();
    const platform::Bitmap expected = renderer->ReadPixels();
    shade->SetEnabled(true);
    // The second frame catches a shade laid again onto a backdrop that already has it: white would
    // go from 255 to about 166, then to about 108.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Screen().Bytes() == expected.Bytes());
    }
}

}  // namespace

/*
 * Checks that a button takes the pointer only where its picture is opaque. The fixture places one
 * image with a partly transparent sprite on a canvas; the tests change its size, type or sprite,
 * then ask TexelAt which texel lies under a point, or cast a ray through the event system to see
 * whether the image is hit.
 */
#include "util/CustomShapeButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

using platform::Vec2;

// A 60 × 40 picture, opaque but for a transparent column at texel x = 5
// (in the left border) and a transparent right half of the middle.
std::shared_ptr<platform::Sprite> Picture() {
    platform::Bitmap bitmap(60, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const bool clear = x == 5 || (x >= 30 && x < 50);
            bitmap.SetPixel(x, y, {1.0f, 1.0f, 1.0f, clear ? 0.0f : 1.0f});
        }
    }
    // The borders of 10 texels at the sides and 8 at top and bottom leave a middle of x 10 to 50
    // and y 8 to 32, so the clear range from 30 to 50 is exactly its right half.
    return platform::Sprite::FromImage(std::move(bitmap), {10.0f, 8.0f, 10.0f, 8.0f});
}

class CustomShapeButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        platform::GameObject* root = scene.CreateObject("Canvas");
        root->AddComponent<platform::RectTransform>();
        root->AddComponent<platform::Canvas>();
        scene.CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
        platform::GameObject* object = scene.CreateObject("Button", root);
        rect = object->AddComponent<platform::RectTransform>();
        rect->SetAnchors({0, 0}, {0, 0});
        // With a centred pivot the rect grows evenly around (200, 200) when resized, and Screen
        // relies on that centre.
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({200.0f, 200.0f});
        rect->SetSizeDelta({240.0f, 40.0f});
        image = object->AddComponent<platform::Image>();
        image->sprite = Picture();
        image->type = platform::Image::Type::Sliced;
        filter = object->AddComponent<util::CustomShapeButton>();
        // No test runs a further frame, so later changes of size, type or sprite have to take
        // effect at the very next query.
        platform::MainLoop().Frame(1.0f / 60.0f);
    }
    void TearDown() override { platform::ResetEngineRunState(); }

    // The screen point of (x, y) from the rect's lower-left corner.
    Vec2 Screen(float x, float y) const {
        const Vec2 size = rect->Size();
        // For a 240 × 40 rect, the point (5.5, 20) becomes x = 200 - 120 + 5.5 = 85.5 and y = 200
        // - 20 + 20 = 200, which the flip below turns into 520.
        const float cx = 200.0f - size.x / 2.0f + x;
        const float cy = 200.0f - size.y / 2.0f + y;
        // Screen points count y downwards from the top of a 720 high screen, while the rect counts
        // upwards.
        return {cx, 720.0f - cy};
    }

    bool Hits(float x, float y) { return platform::EventSystem::Raycast(Screen(x, y)) == image; }

    platform::RectTransform* rect = nullptr;
    platform::Image* image = nullptr;
    util::CustomShapeButton* filter = nullptr;
};

TEST_F(CustomShapeButtonTest, TheSlicedLeftBorderMapsOneToOneWhateverTheWidth) {
    // At width 40 the two borders leave 20 units for the middle, at 600 they leave 580. The left
    // border keeps its 10 units in both cases.
    for (float width : {40.0f, 120.0f, 240.0f, 600.0f}) {
        rect->SetSizeDelta({width, 40.0f});
        for (float x : {0.5f, 3.25f, 9.5f}) {
            const Vec2 texel = filter->TexelAt({x, 20.0f});
            EXPECT_FLOAT_EQ(texel.x, x) << width;
        }
        EXPECT_TRUE(Hits(4.5f, 20.0f)) << width;
        EXPECT_FALSE(Hits(5.5f, 20.0f)) << width;  // the clear texel column
        EXPECT_TRUE(Hits(6.5f, 20.0f)) << width;
    }
}

TEST_F(CustomShapeButtonTest, TheSlicedMiddleAndRightBorderMapOntoTheirTexels) {
    rect->SetSizeDelta({240.0f, 40.0f});
    // Middle: 220 units over 40 texels; right border: the last 10 texels.
    EXPECT_FLOAT_EQ(filter->TexelAt({10.0f + 110.0f, 20.0f}).x, 30.0f);
    // The right border keeps its distance from the edge: 235 lies 5 units from 240, hence texel 60
    // - 5 = 55. The rect is as high as the picture, so y maps to itself in the checks that follow.
    EXPECT_FLOAT_EQ(filter->TexelAt({235.0f, 20.0f}).x, 55.0f);
    EXPECT_FLOAT_EQ(filter->TexelAt({100.0f, 4.0f}).y, 4.0f);    // bottom border
    EXPECT_FLOAT_EQ(filter->TexelAt({100.0f, 38.0f}).y, 38.0f);  // top border
    // 90 units into the middle give 10 + 90 × 40 / 220, about 26.4, still left of the clear half.
    EXPECT_TRUE(Hits(100.0f, 20.0f));                            // texel 26
    EXPECT_FALSE(Hits(130.0f, 20.0f));                           // texel 31.6: clear
    EXPECT_TRUE(Hits(235.0f, 20.0f));
}

TEST_F(CustomShapeButtonTest, ASimpleImageStretchesThePictureOverTheRect) {
    // A simple image ignores the borders: 11 / 2 = 5.5 falls in the clear column and 13 / 2 = 6.5
    // just beyond it.
    image->type = platform::Image::Type::Simple;
    rect->SetSizeDelta({120.0f, 80.0f});  // two units a texel
    EXPECT_FLOAT_EQ(filter->TexelAt({11.0f, 40.0f}).x, 5.5f);
    EXPECT_FLOAT_EQ(filter->TexelAt({11.0f, 40.0f}).y, 20.0f);
    EXPECT_FALSE(Hits(11.0f, 40.0f));
    EXPECT_TRUE(Hits(13.0f, 40.0f));
    EXPECT_FALSE(Hits(70.0f, 40.0f));  // texel 35
}

TEST_F(CustomShapeButtonTest, ASpriteChangeIsSeenAtTheNextTest) {
    // Tests the old sprite first, so that anything remembered about it would give a wrong answer
    // after the change.
    EXPECT_FALSE(Hits(5.5f, 20.0f));
    platform::Bitmap opaque(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) opaque.SetPixel(x, y, {1, 1, 1, 1});
    image->sprite = platform::Sprite::FromImage(std::move(opaque), {10.0f, 8.0f, 10.0f, 8.0f});
    EXPECT_TRUE(Hits(5.5f, 20.0f));
    image->sprite = nullptr;  // a plain colour: all of it hits
    EXPECT_TRUE(Hits(5.5f, 20.0f));
}

}  // namespace

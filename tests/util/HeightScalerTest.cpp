/*
 * Checks that the scaler gives a rect a uniform scale of its canvas's height over 720, once, in
 * the first frame it is active. Each case builds a scene with a canvas of the wanted height, runs
 * a frame and reads the scale, then resizes the canvas to see that the scale stays.
 */
#include "util/HeightScaler.h"

#include <gtest/gtest.h>

#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {

class HeightScalerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ResetEngineRunState(); }
    void TearDown() override { platform::ResetEngineRunState(); }
};

TEST_F(HeightScalerTest, ScalesByTheCanvasHeightOver720) {
    struct Case {
        float height;
        float scale;
    };
    for (const Case c : {Case{1080.0f, 1.5f}, Case{720.0f, 1.0f}, Case{360.0f, 0.5f}}) {
        // The scale is applied once per scaler, so each case needs a new scene with a new scaler.
        platform::ResetEngineRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        platform::GameObject* root = scene.CreateObject("Root");
        root->AddComponent<platform::RectTransform>();
        root->AddComponent<platform::Canvas>();
        // A canvas of its own below the root canvas, laid out at this height.
        platform::GameObject* inner = scene.CreateObject("Inner", root);
        auto* innerRect = inner->AddComponent<platform::RectTransform>();
        // The width is the same in each case, leaving the height to decide: 1080 / 720 = 1.5.
        innerRect->SetSizeDelta({1920.0f, c.height});
        auto* canvas = inner->AddComponent<platform::Canvas>();
        auto* rect = scene.CreateObject("Panel", inner)->AddComponent<platform::RectTransform>();
        // Sits on an object of its own, so it has to work through the two pointers assigned below.
        auto* scaler = scene.CreateObject("Scaler")->AddComponent<util::HeightScaler>();
        scaler->rect = rect;
        scaler->canvas = canvas;
        EXPECT_EQ(rect->LocalScale(), (platform::Vec3{1.0f, 1.0f, 1.0f}));  // until first active
        platform::MainLoop().Frame(1.0f / 60.0f);
        EXPECT_EQ(rect->LocalScale(), (platform::Vec3{c.scale, c.scale, c.scale})) << c.height;
        // For the first case the height becomes 2160, which would give 3 if the scaler followed
        // it; 1.5 must remain.
        innerRect->SetSizeDelta({1920.0f, 2.0f * c.height});
        platform::MainLoop().Frame(1.0f / 60.0f);
        EXPECT_EQ(rect->LocalScale(), (platform::Vec3{c.scale, c.scale, c.scale}));  // not followed
    }
}

}  // namespace

/*
 * Checks the life of a toast message: a fade-in of 0.2 s, a hold of 1 s and a fade-out of 0.2 s,
 * after which the object deactivates itself. Times in the tests are absolute, counted in unscaled
 * time from the reset in SetUp, and the checks sit a little to either side of each boundary to
 * allow for whole frames. Further tests send a second message during the hold or the fade-out, or
 * send one when no toast exists.
 */
#include "ui/Toast.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using platform::Time;

class ToastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        platform::Scene& scene = platform::SceneManager::Current();
        object = scene.CreateObject("Toast");
        // The object is inactive while it is assembled, because the toast uses its canvas group at
        // creation and cg is assigned only after the component is added.
        object->SetActive(false);
        object->AddComponent<platform::RectTransform>();
        group = object->AddComponent<platform::CanvasGroup>();
        group->alpha = 0.7f;  // made 0 at creation
        label = scene.CreateObject("Label", object)->AddComponent<platform::Text>();
        toast = object->AddComponent<ui::Toast>();
        toast->cg = group;
        toast->txt = label;
        object->SetActive(true);  // created now: it hides itself
    }
    void TearDown() override { platform::ResetEngineRunState(); }

    // Frames of 1/60 s until `seconds` of unscaled time have passed since
    // the test began.
    void RunTo(double seconds) {
        while (Time::unscaledTime + 1e-9 < seconds) loop.Frame(1.0f / 60.0f);
    }

    float Alpha() const { return group->alpha; }
    bool Visible() const { return object->activeSelf(); }

    platform::MainLoop loop;
    platform::GameObject* object = nullptr;
    platform::CanvasGroup* group = nullptr;
    platform::Text* label = nullptr;
    ui::Toast* toast = nullptr;
};

TEST_F(ToastTest, AtCreationItRegistersAndHides) {
    EXPECT_EQ(ui::Toast::instance, toast);
    EXPECT_FALSE(Visible());
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(ToastTest, AMessageFadesInHoldsAndFadesOutOnUnscaledTime) {
    // A time scale of 0 stops scaled time, so the second pass would hang at its first alpha if the
    // toast used it.
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        // SetUp is called again by hand so that each pass starts with a new toast and with
        // unscaled time back at zero; the absolute times below rely on that.
        SetUp();
        Time::timeScale = timeScale;
        ui::Toast::Show("Saved");
        EXPECT_TRUE(Visible());
        EXPECT_EQ(label->text, "Saved");
        RunTo(0.1);
        EXPECT_GT(Alpha(), 0.2f);
        EXPECT_LT(Alpha(), 1.0f);
        RunTo(0.2);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);
        // The hold ends at 1.2 s, so 1.17 is just inside it, 1.3 is halfway through the fade-out,
        // and 1.42 is just past the end at 1.4.
        RunTo(1.17);
        EXPECT_FLOAT_EQ(Alpha(), 1.0f);
        RunTo(1.3);
        EXPECT_GT(Alpha(), 0.0f);
        EXPECT_LT(Alpha(), 1.0f);
        EXPECT_TRUE(Visible());
        RunTo(1.42);
        EXPECT_FLOAT_EQ(Alpha(), 0.0f);
        EXPECT_FALSE(Visible());
        TearDown();
    }
}

TEST_F(ToastTest, ASecondMessageDuringTheHoldReplacesTheTextAndHoldsTheFullTimeAgain) {
    toast->Show("first");
    RunTo(0.6);
    ASSERT_FLOAT_EQ(Alpha(), 1.0f);
    ui::Toast::Show("second");
    EXPECT_EQ(label->text, "second");
    // No dip: full alpha throughout the new fade-in and hold, which ends
    // 0.2 + 1 s after the second message.
    while (Time::unscaledTime < 1.77) {
        RunTo(Time::unscaledTime + 1.0 / 60.0);
        ASSERT_FLOAT_EQ(Alpha(), 1.0f) << "at " << Time::unscaledTime;
    }
    // Counted from 0.6 s, the new hold ends at 1.8 and the fade-out at 2.0, so 1.9 is halfway down
    // and 2.02 is past the end.
    RunTo(1.9);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_TRUE(Visible());
    RunTo(2.02);
    EXPECT_FALSE(Visible());
}

TEST_F(ToastTest, ASecondMessageDuringTheFadeOutFadesBackInFromTheAlphaReached) {
    toast->Show("first");
    RunTo(1.3);
    const float reached = Alpha();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    toast->ShowToast("second");
    EXPECT_TRUE(Visible());
    float last = reached;
    // One frame is enough to see the direction turn: alpha must already be above the value at
    // which the second message came.
    RunTo(1.3 + 1.0 / 60.0);
    EXPECT_GT(Alpha(), last);
    while (Time::unscaledTime < 1.5 - 1e-6) {
        last = Alpha();
        RunTo(Time::unscaledTime + 1.0 / 60.0);
        // Alpha may stand still for a frame but must not drop, which rules out a restart from
        // zero.
        EXPECT_GE(Alpha(), last);
    }
    RunTo(1.51);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    // The second message came at 1.3 s: its fade-in ends at 1.5, its hold at 2.5 and its fade-out
    // at 2.7. The checks at 2.47 and 2.72 sit on either side of that last fade.
    RunTo(2.47);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    RunTo(2.72);
    EXPECT_FALSE(Visible());
}

TEST_F(ToastTest, WithoutALiveToastAMessageOnlyGoesToTheLog) {
    platform::SceneManager::ResetRunState();
    EXPECT_EQ(ui::Toast::instance, nullptr);
    ui::Toast::Show("nobody sees this");  // must not crash
}

}  // namespace

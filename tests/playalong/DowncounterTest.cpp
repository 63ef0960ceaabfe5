#include "playalong/Downcounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/GameManager.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "playalong/CountdownRig.h"

namespace {

using playalong::Downcounter;
using playtest::Countdown;
using GM = Guitar::GameManager;

class DowncounterTest : public gametest::StringsRig {
  protected:
    void SetUp() override {
        StringsRig::SetUp();
        GM::scene.Set(GM::Scene::Play);
        countdown.emplace(canvasObject);
        Frame();
    }
    void TearDown() override {
        platform::Application::SetLanguageOverride("");
        wait.Dispose();
        countdown.reset();
        StringsRig::TearDown();
    }

    // Subscribes to runAndWaitDone, counting its events and its end.
    void Run() {
        wait = Downcounter::runAndWaitDone().Subscribe([this] { ++done; }, {}, [this] { ++ended; });
    }

    // Each text the count's label showed, with the time it first showed it
    // (seconds from now), until the countdown's view goes off or `limit`.
    struct Shown {
        std::string text;
        double at;
    };
    std::vector<Shown> Watch(double limit = 6.0) {
        std::vector<Shown> shown;
        double t = 0.0;
        const auto look = [&] {
            if (!countdown->view->activeSelf()) return false;
            if (shown.empty() || shown.back().text != countdown->count->text)
                shown.push_back({countdown->count->text, t});
            return true;
        };
        look();
        while (t < limit) {
            Frame();
            t += FRAME;
            if (done > 0 && doneAt < 0) doneAt = t;
            if (!look()) break;
        }
        return shown;
    }

    std::optional<Countdown> countdown;
    platform::Subscription wait;
    int done = 0;
    int ended = 0;
    double doneAt = -1.0;
};

TEST_F(DowncounterTest, TheViewsStartOffAndACountStartsWithTheSubscription) {
    EXPECT_FALSE(countdown->view->activeSelf());
    EXPECT_FALSE(countdown->HintShown());
    EXPECT_EQ(Downcounter::instance, countdown->counter);
    Run();
    EXPECT_TRUE(countdown->view->activeSelf());
    EXPECT_EQ(countdown->count->text, "3");
}

TEST_F(DowncounterTest, ThreeTwoOneASecondEachThenDone) {
    Run();
    const std::vector<Shown> shown = Watch();
    ASSERT_GE(shown.size(), 3u);
    const double frame = FRAME + 1e-6;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].text, std::to_string(3 - i));
        EXPECT_NEAR(shown[i].at, static_cast<double>(i), frame) << shown[i].text;
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(doneAt, 3.0, frame);
}

TEST_F(DowncounterTest, EachStepFadesAndGrowsFromAFreshLabel) {
    countdown->count->color.a = 0.2f;
    Run();
    EXPECT_EQ(countdown->count->color.a, 1.0f);
    EXPECT_EQ(countdown->count->transform().LocalScale().x, 1.0f);
    Seconds(0.5f);
    EXPECT_GT(countdown->count->color.a, 0.0f);
    EXPECT_LT(countdown->count->color.a, 1.0f);
    const float half = countdown->count->transform().LocalScale().x;
    EXPECT_GT(half, 1.0f);
    EXPECT_LT(half, 2.0f);
}

TEST_F(DowncounterTest, TheFirstCountOfAVisitShowsTheHintInTheSystemLanguage) {
    for (const auto& [locale, hint] :
         {std::pair{"ru_RU.UTF-8", playtest::HINT_RU}, std::pair{"en_US.UTF-8", playtest::HINT_EN},
          std::pair{"de_DE.UTF-8", playtest::HINT_EN}}) {
        ASSERT_TRUE(platform::Application::SetLanguageOverride(locale));
        // A fresh visit to the play screen.
        GM::scene.Set(GM::Scene::Select);
        GM::scene.Set(GM::Scene::Play);
        done = 0;
        doneAt = -1.0;
        Run();
        const std::vector<Shown> shown = Watch();
        ASSERT_EQ(shown.size(), 3u) << locale << ": no \"Go!\" with the hint";
        EXPECT_NEAR(doneAt, 3.0, FRAME + 1e-6);
        EXPECT_TRUE(countdown->HintShown()) << locale;
        EXPECT_EQ(countdown->tutorial->text, hint) << locale;
        // Up for 2 s after the count's end.
        Seconds(1.9f);
        EXPECT_TRUE(countdown->HintShown()) << locale;
        Seconds(0.2f);
        EXPECT_FALSE(countdown->HintShown()) << locale;
    }
}

TEST_F(DowncounterTest, TheSecondCountOfAVisitSaysGo) {
    Run();
    Watch();
    Seconds(2.5f);
    ASSERT_FALSE(countdown->HintShown());
    Run();
    const std::vector<Shown> shown = Watch();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[3].text, "Go!");
    EXPECT_NEAR(shown[3].at, 3.0, FRAME + 1e-6);
    EXPECT_FALSE(countdown->HintShown());
    EXPECT_FALSE(countdown->view->activeSelf()) << "off after Go!";
}

TEST_F(DowncounterTest, LeavingThePlayScreenCutsTheCountShortWithoutDone) {
    Run();
    Seconds(1.5f);
    GM::scene.Set(GM::Scene::Select);
    EXPECT_FALSE(countdown->view->activeSelf());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ended, 1);
    GM::scene.Set(GM::Scene::Play);
    Seconds(4.0f);
    EXPECT_EQ(done, 0) << "no count left running";
    EXPECT_FALSE(countdown->view->activeSelf());
}

// The screen hidden under the count (its parent switched off): the count
// ends without its end and does not start again when the screen comes back.
TEST_F(DowncounterTest, ACountCutShortByItsParentDoesNotComeBack) {
    int counts = 0;
    platform::Subscription ends = Downcounter::_done.Subscribe([&] { ++counts; });
    Run();
    Seconds(1.0f);
    canvasObject->SetActive(false);
    EXPECT_EQ(ended, 1);
    canvasObject->SetActive(true);
    EXPECT_FALSE(countdown->view->activeSelf());
    Seconds(4.0f);
    EXPECT_EQ(counts, 0) << "no count ran to its end";
}

TEST_F(DowncounterTest, LeavingWhileTheHintShowsHidesItAtOnce) {
    Run();
    Watch();
    ASSERT_TRUE(countdown->HintShown());
    GM::scene.Set(GM::Scene::Select);
    EXPECT_FALSE(countdown->HintShown());
}

TEST_F(DowncounterTest, ASecondSubscriberJoinsTheRunningCount) {
    Run();
    Seconds(1.5f);
    int late = 0;
    bool lateEnded = false;
    platform::Subscription second =
        Downcounter::runAndWaitDone().Subscribe([&] { ++late; }, {}, [&] { lateEnded = true; });
    EXPECT_NE(countdown->count->text, "3") << "no fresh count";
    Seconds(1.6f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(lateEnded);
}

TEST_F(DowncounterTest, OffThePlayScreenTheWaitEndsAtOnce) {
    GM::scene.Set(GM::Scene::Select);
    // Under a parent that is off, the view cannot start a count.
    platform::GameObject* off = platform::SceneManager::Current().CreateObject("Off");
    off->SetActive(false);
    countdown->view->SetParent(off);
    GM::scene.Set(GM::Scene::Play);
    Run();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(countdown->view->activeSelf()) << "no count waiting to start";
}

}  // namespace

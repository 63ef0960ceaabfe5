// The ad manager over the local ads SDK and its real event thread.
#include "ads/AdManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardBasedVideoAd.h"
#include "platform/app/Application.h"
#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/rx/Rx.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Toast.h"

namespace {

using ads::AdManager;
using Result = AdManager::ShowResult;
using platform::AdFillMode;
using platform::AdKind;
using platform::MobileAds;
using platform::RewardBasedVideoAd;

// Builds a fresh scene for each test, holding a toast and an ad manager, and drives both with
// simulated frames. Tests advance time with Run, look at the ad objects by scene path, and collect
// published results through Record.
class AdManagerThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        // Resetting before as well as after keeps state left by other tests in the same process
        // out of this one.
        Reset();
        results.clear();
        platform::Scene& scene = platform::SceneManager::Current();

        platform::GameObject* toastObject = scene.CreateObject("Toast");
        // The toast stays inactive while it is wired, so its first activation finds the group and
        // the label already set.
        toastObject->SetActive(false);
        toastObject->AddComponent<platform::RectTransform>();
        auto* group = toastObject->AddComponent<platform::CanvasGroup>();
        toastLabel = scene.CreateObject("Label", toastObject)->AddComponent<platform::Text>();
        auto* toast = toastObject->AddComponent<ui::Toast>();
        toast->cg = group;
        toast->txt = toastLabel;
        toastObject->SetActive(true);

        adsObject = scene.CreateObject("AdManager");
        manager = adsObject->AddComponent<AdManager>();
        // The ids are assigned after the component exists but before the first frame, and the
        // start-up test finds them in the ads which that frame has made.
        manager->bannerIdAndroid = "unit-banner";
        manager->interIdAndroid = "unit-interstitial";
        manager->rewardIdAndroid = "unit-rewarded";
    }
    void TearDown() override { Reset(); }

    // Clears the scene, the ads SDK and the engine state, all of which are static and would
    // otherwise carry over between tests.
    static void Reset() {
        platform::SceneManager::ResetRunState();
        MobileAds::ResetRunState();
        platform::ResetEngineRunState();
    }

    // A frame of the game; the SDK's events of the frame reach the main
    // thread's queue before the next one.
    void Frame() {
        loop.Frame(1.0f / 60.0f);
        MobileAds::WaitForEvents();
    }
    void Run(double seconds) {
        // The small margin in the loop test absorbs rounding in the summed frame times, which
        // could otherwise add a frame. Run(0.6) is thus about 36 frames of 1/60 s.
        const double end = platform::Time::unscaledTime + seconds;
        while (platform::Time::unscaledTime + 1e-9 < end) Frame();
    }

    static platform::GameObject* Find(const char* path) {
        return platform::SceneManager::Current().FindByPath(path);
    }
    static bool Shown(const char* path) {
        platform::GameObject* object = Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
    static void Press(const char* path) {
        platform::GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<platform::Button>()->Press();
    }
    // The label is a direct child of the toast object, so its parent's own active flag tells
    // whether the toast is up.
    bool ToastShown() const { return toastLabel->gameObject().parent()->activeSelf(); }

    // Every result published from now on, as delivered on the main thread.
    void Record() {
        // The subscription is stored in the fixture because a local one would end with this
        // method. Results published before the call are not expected in the list.
        _recording = manager->workaround().Subscribe([this](Result r) { results.push_back(r); });
    }

    platform::MainLoop loop;
    platform::GameObject* adsObject = nullptr;
    AdManager* manager = nullptr;
    platform::Text* toastLabel = nullptr;
    std::vector<Result> results;

  private:
    platform::Subscription _recording;
};

TEST_F(AdManagerThreaded, StartUpMakesTheBannerTheInterstitialAndTheFirstVideo) {
    // The instance is registered as soon as the component is added, while the ads are checked only
    // after a frame has run.
    EXPECT_EQ(AdManager::instance, manager);
    Frame();
    ASSERT_NE(manager->bannerView, nullptr);
    ASSERT_NE(manager->interstitial, nullptr);
    ASSERT_EQ(manager->rewardBasedVideo, &RewardBasedVideoAd::Instance());
    EXPECT_TRUE(MobileAds::IsInitialized());
    EXPECT_EQ(manager->bannerView->adUnitId(), "unit-banner");
    EXPECT_EQ(manager->bannerView->size(), platform::AdSize::SmartBanner);
    EXPECT_EQ(manager->bannerView->position(), platform::AdPosition::Bottom);
    EXPECT_EQ(manager->interstitial->adUnitId(), "unit-interstitial");
    EXPECT_EQ(manager->rewardBasedVideo->adUnitId(), "unit-rewarded");
    // A load takes 0.5 s, so 0.6 s is enough for the banner, the interstitial and the video to
    // arrive.
    Run(0.6);
    EXPECT_TRUE(Shown("Ads/Banner"));
    EXPECT_TRUE(manager->interstitial->IsLoaded());
    EXPECT_TRUE(manager->rewardBasedVideo->IsLoaded());
    EXPECT_EQ(manager->loadingsCount, 0);
}

TEST_F(AdManagerThreaded, EveryRequestNamesTheSimulatorAndTheSixTestDevices) {
    const auto devices = AdManager::adRequest().testDevices();
    ASSERT_EQ(devices.size(), 7u);
    EXPECT_EQ(devices[0], platform::AdRequest::TEST_DEVICE_SIMULATOR);
    for (std::size_t i = 1; i < devices.size(); ++i) {
        // Entry 0 is the simulator, so request entry i matches the manager's entry i - 1.
        EXPECT_EQ(devices[i], manager->testDevices[i - 1]);
        ASSERT_EQ(devices[i].size(), 32u);
        for (char c : devices[i]) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)));
    }
}

TEST_F(AdManagerThreaded, EverySecondChangeOffersTheInterstitial) {
    Run(0.6);
    for (int call = 1; call <= 6; ++call) {
        SCOPED_TRACE(call);
        manager->SceneLoading();
        EXPECT_EQ(manager->loadingsCount, call);
        // The count goes up on each call and an offer falls on the even ones: calls 2, 4 and 6
        // show the ad, while 1, 3 and 5 do not.
        EXPECT_EQ(Shown("Ads/Interstitial"), call % 2 == 0);
        if (Shown("Ads/Interstitial")) {
            // The old address is kept only for comparison and is not dereferenced after the close,
            // when the manager may have freed that ad.
            platform::InterstitialAd* shown = manager->interstitial.get();
            Press("Ads/Interstitial/Close");
            Run(0.1);
            // Closed: a new interstitial replaces it and loads.
            EXPECT_NE(manager->interstitial.get(), shown);
            EXPECT_FALSE(Shown("Ads/Interstitial"));
        }
        // Gives the replacement time to load, or the next even call would have nothing to show.
        Run(0.6);
    }
}

TEST_F(AdManagerThreaded,
       AnOfferWithoutALoadedInterstitialShowsNothingAndTheNextComesTwoCallsLater) {
    Frame();
    // Only one frame has passed, so the 0.5 s load is unfinished when the second call makes its
    // offer. That offer is spent rather than kept: the third call shows nothing even though the ad
    // is ready by then, and the fourth shows it.
    manager->SceneLoading();
    manager->SceneLoading();  // offered while still loading
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    Run(0.6);
    manager->SceneLoading();
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    manager->SceneLoading();
    EXPECT_TRUE(Shown("Ads/Interstitial"));
}

TEST_F(AdManagerThreaded, AnInterstitialThatFailedToLoadIsNeverReplaced) {
    MobileAds::SetFillMode(AdKind::Interstitial, AdFillMode::NoFill);
    Run(0.6);
    // Filling is switched back on after the failure, so a new request would succeed. Six calls
    // include three offers, and their showing nothing proves that no new request was made.
    MobileAds::SetFillMode(AdKind::Interstitial, AdFillMode::Fill);
    for (int call = 1; call <= 6; ++call) {
        manager->SceneLoading();
        Run(1.0);
        EXPECT_FALSE(Shown("Ads/Interstitial")) << call;
    }
}

TEST_F(AdManagerThreaded, AVideoWatchedToTheRewardPublishesFinishedThenSkipped) {
    Run(0.6);
    Record();
    std::vector<Result> first;
    // First() takes just the opening result, so this subscriber sees Finished alone, while the
    // recorder also gets the Skipped that follows when the video closes.
    auto firstOnly = manager->workaround().First().Subscribe([&](Result r) { first.push_back(r); });
    manager->ShowReward();
    EXPECT_TRUE(Shown("Ads/Rewarded"));
    // The video lasts about 3 s, so this passes both the reward and the automatic close.
    Run(3.1);
    EXPECT_FALSE(Shown("Ads/Rewarded"));
    EXPECT_EQ(results, (std::vector<Result>{Result::Finished, Result::Skipped}));
    EXPECT_EQ(first, (std::vector<Result>{Result::Finished}));
    EXPECT_FALSE(ToastShown());
    // The close asked for the next video at once.
    EXPECT_FALSE(manager->rewardBasedVideo->IsLoaded());
    Run(0.6);
    EXPECT_TRUE(manager->rewardBasedVideo->IsLoaded());
}

TEST_F(AdManagerThreaded, AVideoClosedEarlyPublishesOnlySkipped) {
    Run(0.6);
    Record();
    std::vector<Result> first;
    auto firstOnly = manager->workaround().First().Subscribe([&](Result r) { first.push_back(r); });
    manager->ShowReward();
    Run(1.0);
    Press("Ads/Rewarded/Close");
    // Runs past the moment when the reward would have come, to show that no late Finished follows
    // the early close. It also leaves time for the next video to load.
    Run(4.0);
    EXPECT_EQ(results, (std::vector<Result>{Result::Skipped}));
    EXPECT_EQ(first, (std::vector<Result>{Result::Skipped}));
    EXPECT_FALSE(ToastShown());
    EXPECT_TRUE(manager->rewardBasedVideo->IsLoaded());
}

TEST_F(AdManagerThreaded, AskingWithoutAVideoPublishesFailedAndShowsTheToastInTheSystemLanguage) {
    struct Case {
        AdFillMode mode;
        const char* language;
        const char* toast;
    };
    // Both ways of having no video are tried with a Russian and a non-Russian system; German gets
    // the English text.
    const Case cases[] = {
        {AdFillMode::NoFill, "en", "Failed to load the video. Check internet connection"},
        {AdFillMode::Offline, "de", "Failed to load the video. Check internet connection"},
        {AdFillMode::NoFill, "ru", "Не удалось загрузить видео. Проверьте соединение с интернетом"},
        {AdFillMode::Offline, "ru",
         "Не удалось загрузить видео. Проверьте соединение с интернетом"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(static_cast<int>(c.mode)));
        // The cases share one test body, so the fixture is rebuilt by hand for each. The language
        // and the fill mode must be set after that reset and before the first frame, when the
        // first load starts.
        TearDown();
        SetUp();
        ASSERT_TRUE(platform::Application::SetLanguageOverride(c.language));
        MobileAds::SetFillMode(AdKind::Rewarded, c.mode);
        Run(1.0);
        ASSERT_FALSE(manager->rewardBasedVideo->IsLoaded());
        Record();
        std::vector<Result> first;
        auto firstOnly =
            manager->workaround().First().Subscribe([&](Result r) { first.push_back(r); });
        manager->ShowReward();
        EXPECT_FALSE(Shown("Ads/Rewarded"));
        // The result reaches subscribers through the main thread's queue, so one frame has to run
        // before it can be checked.
        Frame();
        EXPECT_EQ(results, (std::vector<Result>{Result::Failed}));
        EXPECT_EQ(first, (std::vector<Result>{Result::Failed}));
        EXPECT_TRUE(ToastShown());
        EXPECT_EQ(toastLabel->text, c.toast);
    }
}

TEST_F(AdManagerThreaded, OnlyAFailedResultShowsTheToast) {
    // Skipped from the confirm popup while a request waits: no toast.
    Run(0.6);
    manager->ShowReward();
    // Publishes straight into the manager's result stream, standing in for the popup, while the
    // loaded video is still open and its request has no result yet.
    manager->_workaround.Publish(Result::Skipped);
    Run(0.1);
    EXPECT_FALSE(ToastShown());
}

TEST_F(AdManagerThreaded, AFailedVideoLoadIsRetriedAfterAGrowingDelayNotAtOnce) {
    // Atomic because the SDK raises its events on a thread of its own while the test reads the
    // count here.
    std::atomic<int> failures{0};
    RewardBasedVideoAd::Instance().OnAdFailedToLoad().Add(
        [&](const platform::AdFailedToLoadEventArgs&) { ++failures; });
    MobileAds::SetFillMode(AdKind::Rewarded, AdFillMode::Offline);
    // Loads start at 0, then 2, 4, 8, 16, 32 s after each failure (a load
    // takes 0.5 s): at 0, 2.5, 7, 15.5, 32, 64.5; the next would be at 125.
    Run(120.0);
    // The failures come at 0.5, 3, 7.5, 16, 32.5 and 65 s. Doubling 32 would give 64, but the
    // delay is capped at 60, hence the next load at 65 + 60 = 125 s.
    EXPECT_EQ(failures.load(), 6);
    EXPECT_EQ(manager->retryDelay(), AdManager::RETRY_DELAY_MAX);

    // Back online: the video comes with the next try, 60 s after the last
    // failure, and the delay starts over.
    MobileAds::SetFillMode(AdKind::Rewarded, AdFillMode::Fill);
    // Brings the clock to 124.5 s, just before the retry; the 1.5 s that follow reach 126 s, past
    // the end of the load at 125.5 s.
    Run(4.5);
    EXPECT_FALSE(manager->rewardBasedVideo->IsLoaded());
    Run(1.5);
    ASSERT_TRUE(manager->rewardBasedVideo->IsLoaded());
    EXPECT_EQ(failures.load(), 6);
    EXPECT_EQ(manager->retryDelay(), AdManager::RETRY_DELAY_FIRST);

    // Watched and closed: the next load starts at once and, failing,
    // waits the first delay again.
    MobileAds::SetFillMode(AdKind::Rewarded, AdFillMode::Offline);
    manager->ShowReward();
    Run(3.1);
    // Counted just after the close at about 3 s, while the new load is still running. It fails at
    // about 3.5 s, inside the next 0.6 s.
    const int before = failures.load();
    Run(0.6);
    EXPECT_EQ(failures.load(), before + 1);
    // The retry starts 2 s after that failure, at about 5.5 s, and needs 0.5 s to fail. At 5.7 s
    // the count is therefore unchanged, and at 6.3 s it has gone up by one.
    Run(2.0);
    EXPECT_EQ(failures.load(), before + 1);
    Run(0.6);
    EXPECT_EQ(failures.load(), before + 2);
}

TEST_F(AdManagerThreaded, EventsInFlightWhenTheManagerGoesAreDropped) {
    Run(0.6);
    manager->ShowReward();
    // Stops just short of the video's end, so the manager is destroyed while the reward and the
    // close are still to come.
    Run(2.95);
    platform::GameObject::Destroy(adsObject);
    Run(1.0);  // the reward and the close arrive after the manager is gone
    EXPECT_EQ(AdManager::instance, nullptr);
    // The video leaves the screen by itself, without a manager to handle its close.
    EXPECT_FALSE(Shown("Ads/Rewarded"));
}

TEST_F(AdManagerThreaded, TheBannerStaysOnTheScreenAcrossSceneLoads) {
    Run(0.6);
    ASSERT_TRUE(Shown("Ads/Banner"));
    platform::SceneManager::Register(0, [](platform::Scene& scene) { scene.CreateObject("Next"); });
    platform::SceneManager::Load(0);
    Run(1.0);
    // Finding the new object proves that the load took place, and the null instance that the
    // manager went with the old scene, so the banner's staying does not depend on either.
    EXPECT_NE(Find("Next"), nullptr);
    EXPECT_EQ(AdManager::instance, nullptr);
    EXPECT_TRUE(Shown("Ads/Banner"));
}

}  // namespace

// The local ads SDK, with its real event thread: what each kind of ad raises,
// in which order and on which thread, its pictures on the screen, and its
// timing on the unscaled frame clock.
#include "platform/ads/MobileAds.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AdOverlay.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardBasedVideoAd.h"
#include "platform/app/Application.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using namespace platform;

// What the handlers saw, in order, and whether any ran on the main thread.
class Events {
  public:
    // Called from the handlers, so usually on the SDK's event thread while the test thread may be
    // reading; the lock covers both the list and the flag.
    void Add(std::string what) {
        std::lock_guard lock(_mutex);
        if (std::this_thread::get_id() == _mainThread) _onMainThread = true;
        _seen.push_back(std::move(what));
    }
    // Returns a copy made under the lock, so a test can compare it while the event thread is free
    // to add more.
    std::vector<std::string> Seen() const {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    bool AnyOnMainThread() const {
        std::lock_guard lock(_mutex);
        return _onMainThread;
    }
    // Empties the list but keeps the main-thread flag, so AnyOnMainThread still answers for events
    // recorded before the call.
    void Clear() {
        std::lock_guard lock(_mutex);
        _seen.clear();
    }

  private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex _mutex;
    std::vector<std::string> _seen;
    bool _onMainThread = false;
    // Taken when the object is built, so an Events must be constructed on the test thread, the one
    // that plays the main thread here.
    const std::thread::id _mainThread = std::this_thread::get_id();
};

using Seen = std::vector<std::string>;

// Drives the engine loop by hand, so ad timing is counted in simulated frames and not in real
// time. Only the raising of events happens on another thread, and Frame waits for that, which lets
// the tests check exact event lists without sleeping.
class MobileAdsThreaded : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Also called inside tests that loop over cases. It doesn't touch the fixture's own event
    // list, which a looping test has to clear or replace itself.
    static void Reset() {
        SceneManager::ResetRunState();
        MobileAds::ResetRunState();
        platform::ResetEngineRunState();
    }

    // One frame as the main loop runs it, then the SDK's events of the frame
    // are raised before the next one.
    static void Frame(float seconds = 1.0f / 60.0f) {
        // Comes first because it sets the scaled and unscaled deltas that the tween update below
        // reads.
        Time::Advance(seconds);
        SceneManager::Update();
        TweenManager::Update(Time::deltaTime, Time::unscaledDeltaTime);
        MainThread::Drain();
        SceneManager::EndOfFrame();
        // Without this wait a check right after a frame would race with the event thread.
        MobileAds::WaitForEvents();
    }
    static void Run(double seconds) {
        // Rounds to the nearest whole frame: 0.6 s gives 36 frames and 0.1 s gives 6. Plain
        // truncation could lose a frame when the product falls just under a whole number.
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) Frame();
    }

    static GameObject* Find(const char* path) { return SceneManager::Current().FindByPath(path); }
    // False both for an object that was never built and for one that is hidden, so a negative
    // check doesn't tell the two apart.
    static bool Shown(const char* path) {
        GameObject* object = Find(path);
        return object != nullptr && object->activeInHierarchy();
    }
    // Presses the button directly, without a raycast, so it works whether or not the button is
    // visible or covered. A missing object fails the test and ends only this helper.
    static void Press(const char* path) {
        GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->Press();
    }
    // Needs the rewarded panel to have been built, so call it only after a video was shown.
    static std::string Countdown() {
        return Find("Ads/Rewarded/Countdown")->GetComponent<Text>()->text;
    }

    static AdRequest Request() { return AdRequest::Builder().Build(); }

    // Records every event of the shared rewarded video.
    void Listen(RewardBasedVideoAd& video) {
        video.OnAdLoaded().Add([this] { events.Add("loaded"); });
        video.OnAdFailedToLoad().Add(
            [this](const AdFailedToLoadEventArgs& e) { events.Add("failed: " + e.message); });
        video.OnAdRewarded().Add([this](const AdReward& r) { events.Add("rewarded " + r.type); });
        video.OnAdClosed().Add([this] { events.Add("closed"); });
    }

    // The shared video, loaded and on the screen, with its events recorded
    // from the show on.
    RewardBasedVideoAd& ShowVideo() {
        RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
        Listen(video);
        video.LoadAd(Request(), "unit-rewarded");
        // Long enough for the default load delay, which ends somewhere between 0.4 and 0.6 s, as
        // the test of a fully watched video shows.
        Run(0.6);
        events.Clear();
        video.Show();
        return video;
    }

    // Each test gets a new fixture object and so starts with an empty list. It lives until after
    // TearDown, which still runs the resets.
    Events events;
};

// No frame is run here: the completion must arrive from the event thread alone, without the main
// loop turning.
TEST_F(MobileAdsThreaded, InitialiseRaisesItsCompletionOnTheEventThread) {
    MobileAds::Initialize([this] { events.Add("initialised"); });
    MobileAds::WaitForEvents();
    EXPECT_TRUE(MobileAds::IsInitialized());
    EXPECT_EQ(events.Seen(), Seen({"initialised"}));
    EXPECT_FALSE(events.AnyOnMainThread());
}

TEST_F(MobileAdsThreaded, AVideoWatchedToTheEndRaisesRewardedThenClosed) {
    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    Listen(video);
    video.LoadAd(Request(), "unit-rewarded");
    Run(0.4);
    EXPECT_FALSE(video.IsLoaded());
    Run(0.2);
    ASSERT_TRUE(video.IsLoaded());
    EXPECT_EQ(events.Seen(), Seen({"loaded"}));
    events.Clear();

    video.Show();
    // Showing uses the loaded video up at once, not when it ends, so the next show needs a new
    // load.
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_TRUE(Shown("Ads/Rewarded"));
    EXPECT_EQ(Countdown(), "3");
    // Half of the 3 s are left, and 1.5 reads as "2": the count is not cut down to whole seconds.
    Run(1.5);
    EXPECT_EQ(Countdown(), "2");
    EXPECT_TRUE(events.Seen().empty());
    // Brings the total to 3.1 s, just past the full length, so both final events are due.
    Run(1.6);
    EXPECT_FALSE(Shown("Ads/Rewarded"));
    EXPECT_EQ(events.Seen(), Seen({"rewarded reward", "closed"}));
    EXPECT_FALSE(events.AnyOnMainThread());
}

// A real SDK stops its video while the game is out of sight; the reward
// comes only after the full length has been watched.
TEST_F(MobileAdsThreaded, TheCountdownStandsStillWhileFocusIsLostOrTheAppIsPaused) {
    struct Case {
        const char* name;
        void (*hold)(bool);
    };
    // Both holds take "held", so the focus case passes on the opposite value: holding means focus
    // is lost. Lambdas without captures convert to the plain function pointer in Case.
    for (const Case& c : {Case{"focus", [](bool held) { Application::NotifyFocus(!held); }},
                          Case{"pause", [](bool held) { Application::NotifyPause(held); }}}) {
        SCOPED_TRACE(c.name);
        Reset();
        ShowVideo();
        Run(1.2);
        c.hold(true);
        // Frames go on during the hold; only the video's clock may stop. With 1.2 s watched, 1.8 s
        // are left and the text stays at "2". Had the 5 s counted, the video would have ended
        // here.
        Run(5.0);
        EXPECT_TRUE(Shown("Ads/Rewarded"));
        EXPECT_EQ(Countdown(), "2");
        EXPECT_TRUE(events.Seen().empty());
        c.hold(false);
        // Watched time is now 1.2 + 1.7 = 2.9 s, still short of 3; the next 0.2 s make it 3.1 and
        // end the video.
        Run(1.7);
        EXPECT_TRUE(events.Seen().empty());
        Run(0.2);
        EXPECT_FALSE(Shown("Ads/Rewarded"));
        EXPECT_EQ(events.Seen(), Seen({"rewarded reward", "closed"}));
    }
}

TEST_F(MobileAdsThreaded, AVideoClosedEarlyRaisesOnlyClosed) {
    RewardBasedVideoAd& video = ShowVideo();
    Run(1.0);
    Press("Ads/Rewarded/Close");
    EXPECT_FALSE(Shown("Ads/Rewarded"));
    // Runs well past the full length, so a reward still pending after the early close would show
    // up in the list.
    Run(5.0);
    EXPECT_EQ(events.Seen(), Seen({"closed"}));
    EXPECT_FALSE(video.IsShowing());
}

TEST_F(MobileAdsThreaded, TheBackKeyClosesTheAdOnShowAndNotTheGameUnderIt) {
    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    Listen(video);
    video.LoadAd(Request(), "unit-rewarded");
    // Only the video has listeners, so the single "closed" expected at the end can't come from
    // this interstitial. One run of 0.6 s covers both loads.
    InterstitialAd ad("unit-interstitial");
    ad.LoadAd(Request());
    Run(0.6);
    events.Clear();

    ad.Show();
    ASSERT_TRUE(Shown("Ads/Interstitial"));
    // No frame passes between the press and the checks: the ad has to close, and the press be
    // swallowed, within this call.
    EventSystem::BackKey(true);
    EXPECT_FALSE(EventSystem::BackKeyDown());
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    EventSystem::BackKey(false);

    video.Show();
    Run(1.0);
    EventSystem::BackKey(true);
    EXPECT_FALSE(EventSystem::BackKeyDown());
    EventSystem::BackKey(false);
    Run(5.0);
    EXPECT_EQ(events.Seen(), Seen({"closed"}));  // closed early: no reward

    Frame();
    EventSystem::BackKey(true);  // nothing on show: the game's press
    EXPECT_TRUE(EventSystem::BackKeyDown());
    EventSystem::BackKey(false);
}

TEST_F(MobileAdsThreaded, ShowingWithoutALoadedVideoRaisesNothing) {
    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    Listen(video);
    video.Show();
    // Longer than a whole video, so events from one started by mistake would have been raised by
    // now.
    Run(4.0);
    EXPECT_TRUE(events.Seen().empty());
    EXPECT_FALSE(Shown("Ads/Rewarded"));
}

TEST_F(MobileAdsThreaded, EveryKindOfAdLoadsOrFailsAsItsFillModeSays) {
    struct Case {
        AdKind kind;
        AdFillMode mode;
        const char* expected;  // the one event raised
    };
    const Case cases[] = {
        {AdKind::Banner, AdFillMode::Fill, "loaded"},
        {AdKind::Banner, AdFillMode::NoFill, "failed: No fill"},
        {AdKind::Banner, AdFillMode::Offline, "failed: Network error"},
        {AdKind::Interstitial, AdFillMode::Fill, "loaded"},
        {AdKind::Interstitial, AdFillMode::NoFill, "failed: No fill"},
        {AdKind::Interstitial, AdFillMode::Offline, "failed: Network error"},
        {AdKind::Rewarded, AdFillMode::Fill, "loaded"},
        {AdKind::Rewarded, AdFillMode::NoFill, "failed: No fill"},
        {AdKind::Rewarded, AdFillMode::Offline, "failed: Network error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(static_cast<int>(c.kind)) + ", mode " +
                     std::to_string(static_cast<int>(c.mode)));
        Reset();
        // A fresh recorder per case, used in place of the fixture's. It is declared before the
        // banner and the interstitial and so is destroyed after them, as their handlers refer to
        // it.
        Events seen;
        MobileAds::SetFillMode(c.kind, c.mode);
        auto loaded = [&seen] { seen.Add("loaded"); };
        auto failed = [&seen](const AdFailedToLoadEventArgs& e) {
            seen.Add("failed: " + e.message);
        };
        // All three ads exist in every case, but only the one chosen by the switch gets handlers
        // and a load request.
        BannerView banner("unit-banner", AdSize::SmartBanner, AdPosition::Bottom);
        InterstitialAd interstitial("unit-interstitial");
        RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
        // Each branch's lambda has a type of its own; the std::function lets the check after the
        // switch ask whichever ad was loaded.
        std::function<bool()> isLoaded;
        switch (c.kind) {
            case AdKind::Banner:
                banner.OnAdLoaded().Add(loaded);
                banner.OnAdFailedToLoad().Add(failed);
                banner.LoadAd(Request());
                isLoaded = [&] { return banner.IsLoaded(); };
                break;
            case AdKind::Interstitial:
                interstitial.OnAdLoaded().Add(loaded);
                interstitial.OnAdFailedToLoad().Add(failed);
                interstitial.LoadAd(Request());
                isLoaded = [&] { return interstitial.IsLoaded(); };
                break;
            case AdKind::Rewarded:
                video.OnAdLoaded().Add(loaded);
                video.OnAdFailedToLoad().Add(failed);
                video.LoadAd(Request(), "unit-rewarded");
                isLoaded = [&] { return video.IsLoaded(); };
                break;
        }
        Run(1.0);
        EXPECT_EQ(seen.Seen(), Seen({c.expected}));
        EXPECT_FALSE(seen.AnyOnMainThread());
        // A failed load must leave the ad not loaded, so this is true for the Fill mode alone.
        EXPECT_EQ(isLoaded(), c.mode == AdFillMode::Fill);
    }
}

TEST_F(MobileAdsThreaded, LoadsAndVideosRunOnTheUnscaledFrameClock) {
    // Scaled time stands still from here on, so whatever progress the ad makes must come from the
    // unscaled delta.
    Time::timeScale = 0.0f;
    MobileAds::SetLoadDelay(1.0);
    MobileAds::SetRewardedDuration(2.0);
    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    Listen(video);
    video.LoadAd(Request(), "unit-rewarded");
    // Each limit is checked from both sides: 0.9 s and then 1.1 s around the load delay of 1,
    // later 1.9 s and 2.1 s around the video length of 2.
    Run(0.9);
    EXPECT_FALSE(video.IsLoaded());
    Run(0.2);
    ASSERT_TRUE(video.IsLoaded());
    events.Clear();
    video.Show();
    EXPECT_EQ(Countdown(), "2");
    Run(1.9);
    EXPECT_TRUE(events.Seen().empty());
    Run(0.2);
    EXPECT_EQ(events.Seen(), Seen({"rewarded reward", "closed"}));
}

TEST_F(MobileAdsThreaded, AnInterstitialShowsOnceOverEverythingAndClosesOnce) {
    // A game button under the ad, where the ad's panel covers it.
    Scene& scene = SceneManager::Current();
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = scene.CreateObject("Game");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* buttonObject = scene.CreateObject("Button", canvas);
    auto* rect = buttonObject->AddComponent<RectTransform>();
    // Anchors from corner to corner with no extra size stretch the button over the whole canvas,
    // so the tap in the middle would hit it if the ad weren't there.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* face = buttonObject->AddComponent<Image>();
    int gameClicks = 0;
    buttonObject->AddComponent<Button>()->onClick.AddListener([&] { ++gameClicks; });

    InterstitialAd ad("unit-interstitial");
    int closed = 0;
    // The closed handler runs on the event thread, so the counter needs a lock.
    std::mutex mutex;
    ad.OnAdClosed().Add([&] {
        std::lock_guard lock(mutex);
        ++closed;
    });
    ad.Show();  // not loaded: nothing
    EXPECT_FALSE(Shown("Ads/Interstitial"));

    ad.LoadAd(Request());
    Run(0.6);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    EXPECT_TRUE(Shown("Ads/Interstitial"));
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_EQ(Find("Ads/Interstitial/Title")->GetComponent<Text>()->text, "Advertisement");
    const Vec2 middle{640, 360};
    Graphic* hit = EventSystem::Raycast(middle);
    // Both checks are needed: a null hit would also differ from the button, but would mean that
    // the ad doesn't catch the tap.
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, face);
    // A full tap, with a frame after the press and after the release, so that a click leaking
    // through to the game would have been counted.
    EventSystem::PointerDown(0, middle);
    Frame();
    EventSystem::PointerUp(0, middle);
    Frame();
    EXPECT_EQ(gameClicks, 0);

    const Vec2 closeSize = Find("Ads/Interstitial/Close")->GetComponent<RectTransform>()->Size();
    EXPECT_GE(closeSize.x, 48.0f);
    EXPECT_GE(closeSize.y, 48.0f);
    Press("Ads/Interstitial/Close");
    Run(0.1);
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    ad.Show();  // used up
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    // Wait first and lock afterwards. The handler takes the same mutex, so waiting with it held
    // would hang if an event were still pending.
    MobileAds::WaitForEvents();
    std::lock_guard lock(mutex);
    EXPECT_EQ(closed, 1);
}

TEST_F(MobileAdsThreaded, TheBannerIsAFullWidthStripAtTheBottomThatOutlivesSceneLoads) {
    SceneManager::Register(0, [](Scene& scene) { scene.CreateObject("First"); });
    SceneManager::Register(1, [](Scene& scene) { scene.CreateObject("Second"); });
    ASSERT_TRUE(SceneManager::LoadNow(0));
    BannerView banner("unit-banner", AdSize::SmartBanner, AdPosition::Bottom);
    banner.LoadAd(Request());
    // A load request alone shows nothing; the banner then appears by itself once loaded, with no
    // call to show it.
    EXPECT_FALSE(Shown("Ads/Banner"));
    Run(0.6);
    ASSERT_TRUE(Shown("Ads/Banner"));
    auto* rect = Find("Ads/Banner")->GetComponent<RectTransform>();
    const auto corners = rect->GetWorldCorners();  // pixels, y up; the screen is 1280 × 720
    EXPECT_FLOAT_EQ(corners[0].x, 0.0f);
    EXPECT_FLOAT_EQ(corners[0].y, 0.0f);
    EXPECT_FLOAT_EQ(corners[2].x, 1280.0f);
    EXPECT_FLOAT_EQ(corners[2].y, SMART_BANNER_HEIGHT);
    EXPECT_EQ(Find("Ads/Banner/Label")->GetComponent<Text>()->text, "Ad");

    // Replaces the scene that was current when the banner was made, and yet the banner must still
    // be found under the same path.
    ASSERT_TRUE(SceneManager::LoadNow(1));
    Frame();
    EXPECT_NE(Find("Second"), nullptr);
    EXPECT_TRUE(Shown("Ads/Banner"));
}

TEST_F(MobileAdsThreaded, TheBannerOutlivesItsHandleUntilDestroyed) {
    auto banner =
        std::make_unique<BannerView>("unit-banner", AdSize::SmartBanner, AdPosition::Bottom);
    banner->LoadAd(Request());
    Run(0.6);
    // Dropping the handle only lets go of the banner; Destroy is what takes it off the screen. An
    // interstitial behaves differently and goes with its object.
    banner.reset();
    EXPECT_TRUE(Shown("Ads/Banner"));

    BannerView second("unit-banner", AdSize::SmartBanner, AdPosition::Bottom);
    second.LoadAd(Request());
    Run(0.6);
    second.Destroy();
    // Nothing may be left at this path, although the first banner was never destroyed explicitly.
    EXPECT_FALSE(Shown("Ads/Banner"));
    EXPECT_FALSE(second.IsLoaded());
}

TEST_F(MobileAdsThreaded, TheSdkForgetsItsPicturesWhenTheSceneFreesThem) {
    BannerView banner("unit-banner", AdSize::SmartBanner, AdPosition::Bottom);
    banner.LoadAd(Request());
    Run(0.6);
    ASSERT_NE(AdOverlay::Root(), nullptr);

    SceneManager::ResetRunState();  // frees the objects without any hook
    // The overlay must report null here and not keep a pointer to a freed object, or the next show
    // would build on it.
    EXPECT_EQ(AdOverlay::Root(), nullptr);

    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    Listen(video);
    video.LoadAd(Request(), "unit-rewarded");
    Run(0.6);
    video.Show();  // builds the pictures anew
    EXPECT_TRUE(Shown("Ads/Rewarded"));
    // Rebuilding the overlay for the video must not bring back the banner that was lost with the
    // old pictures.
    EXPECT_FALSE(Shown("Ads/Banner"));
    // This time the pictures vanish in mid-show. The video's clock doesn't depend on them, so the
    // reward and the close still have to come.
    SceneManager::ResetRunState();
    Run(4.0);  // the video ends with its pictures gone
    EXPECT_EQ(events.Seen(), Seen({"loaded", "rewarded reward", "closed"}));
}

TEST_F(MobileAdsThreaded, AnInterstitialDestroyedOnTheScreenTakesItsPanelAlong) {
    auto ad = std::make_unique<InterstitialAd>("unit-interstitial");
    ad->LoadAd(Request());
    Run(0.6);
    ad->Show();
    ASSERT_TRUE(Shown("Ads/Interstitial"));
    ad.reset();
    EXPECT_FALSE(Shown("Ads/Interstitial"));
    // The panel is hidden, not removed, since Press insists on finding the button. Pressing it
    // must not reach the interstitial that no longer exists.
    Press("Ads/Interstitial/Close");  // nothing left to close
}

TEST(AdRequestTest, TheBuilderKeepsTestDevicesInTheOrderAdded) {
    const AdRequest request = AdRequest::Builder()
                                  .AddTestDevice(AdRequest::TEST_DEVICE_SIMULATOR)
                                  .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
                                  .AddTestDevice("FEDCBA9876543210FEDCBA9876543210")
                                  .Build();
    EXPECT_EQ(request.testDevices(),
              (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF",
                                        "FEDCBA9876543210FEDCBA9876543210"}));
}

}  // namespace

// The one component that talks to the mobile ads SDK: a banner at the bottom
// of the screen for the whole run, a full-screen interstitial offered at every
// second screen or instrument change, and rewarded videos whose outcome is
// published on `workaround`.
//
// One component in the game scene; it registers itself as `instance` at
// creation. The ad-unit ids and the test devices are set with the scene.
// Every method is main thread. The SDK raises its events on its own event
// thread; the handlers here only post to the main thread, and everything they
// cause (publishing on `_workaround`, requesting the next video) happens
// there, so `_workaround` is only ever published on the main thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/rx/EventStream.h"
#include "platform/rx/Rx.h"
#include "platform/rx/Subscription.h"
#include "platform/scene/Component.h"

namespace platform {
class AdRequest;
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
}  // namespace platform

namespace ads {

class AdManager : public platform::Component {
  public:
    // The outcome of one rewarded-video request.
    enum class ShowResult {
        Failed = 0,    // no video was ready
        Skipped = 1,   // the video or the confirm popup was closed (follows Finished)
        Finished = 2,  // the reward was granted
    };

    // The first delay before a failed rewarded-video load is retried, and
    // the longest; the delay doubles after each failure in a row and is back
    // at the first after a successful load. Seconds of unscaled frame time.
    static constexpr double RETRY_DELAY_FIRST = 2.0;
    static constexpr double RETRY_DELAY_MAX = 60.0;

    static constexpr std::size_t TEST_DEVICE_COUNT = 6;

    // The live component; null before its creation and after it is destroyed.
    static inline AdManager* instance = nullptr;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState() { instance = nullptr; }

    // Ad-unit ids (scene settings).
    std::string bannerIdAndroid;
    std::string interIdAndroid;
    std::string rewardIdAndroid;
    // The test devices every request names besides the simulator: 32
    // hexadecimal digits each (scene setting).
    std::array<std::string, TEST_DEVICE_COUNT> testDevices = DefaultTestDevices();
    static std::array<std::string, TEST_DEVICE_COUNT> DefaultTestDevices();

    // The banner, made once at start-up.
    std::unique_ptr<platform::BannerView> bannerView;
    // The current interstitial; a new one replaces it after each close.
    std::unique_ptr<platform::InterstitialAd> interstitial;
    // The SDK's one shared rewarded-video object.
    platform::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    // Screen and instrument changes so far in this run; only grows.
    int loadingsCount = 0;

    // The results of rewarded-video requests. Published on the main thread
    // only; the confirm popup publishes Skipped here when it is closed.
    platform::EventStream<ShowResult> _workaround;

    AdManager();
    ~AdManager() override;

    // `_workaround` as a stream delivered on the main thread; a new stream on
    // each read. Consumers take the first result only.
    platform::Stream<ShowResult> workaround() const;

    // A new request on every read: the SDK's simulator marker and the six
    // test devices of the live component (the defaults above without one).
    static platform::AdRequest adRequest();

    // One step of interstitial pacing: counts the change and, on every second
    // one (the 2nd, 4th, ...), offers the interstitial through Show(). The
    // shell asks it of the live manager (ui::Shell::sceneLoading, registered
    // at creation).
    void SceneLoading();
    // Shows the current interstitial if it has finished loading; otherwise
    // does nothing.
    void Show();
    // Plays a rewarded video if one is loaded; otherwise publishes Failed
    // and asks for a video at once (unless a load is under way) with the
    // retry delay back at its first. A Failed result (the first result after
    // the call) shows the "adnet_failed" toast.
    void ShowReward();

    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();

    // The delay the next failed rewarded-video load will wait before its
    // retry (seconds, unscaled).
    double retryDelay() const { return _retryDelay; }

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    // A rewarded-video load failed: retry after the current delay.
    void RetryRewardBasedVideo();
    void OnInterstitialClosed();

    // Handlers' ids on the SDK's objects, to remove them at destruction.
    long _interstitialClosedHandler = 0;
    long _rewardedHandlers[5] = {};
    platform::Subscription _retryTimer;
    double _retryDelay = RETRY_DELAY_FIRST;
    // A rewarded-video load is under way (asked for, its outcome not yet
    // back here).
    bool _loadingReward = false;
    // Shared with the SDK handlers: they post to the main thread and do
    // nothing once this component is gone.
    std::shared_ptr<AdManager*> _self;
};

}  // namespace ads

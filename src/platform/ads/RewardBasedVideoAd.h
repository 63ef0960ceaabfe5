// The SDK's one rewarded-video object, shared for the whole run. A loaded
// video is shown once, full screen (Ads/Rewarded), counting down
// MobileAds::RewardedDuration() seconds of unscaled frame time in
// Ads/Rewarded/Countdown; the countdown stands still while the application
// has lost focus or is paused. Watched to the end it raises rewarded and then
// closed; closed early with Ads/Rewarded/Close it raises only closed. A load
// that fails raises failed-to-load with the reason.
//
// Loaded and shown on the main thread; handlers may be added and removed on
// any thread and are raised on the SDK's event thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"
#include "platform/rx/Subscription.h"

namespace platform {

class RewardBasedVideoAd {
  public:
    // What a video watched to the end grants.
    static constexpr const char* REWARD_TYPE = "reward";
    static constexpr double REWARD_AMOUNT = 1.0;

    static RewardBasedVideoAd& Instance();

    RewardBasedVideoAd(const RewardBasedVideoAd&) = delete;
    RewardBasedVideoAd& operator=(const RewardBasedVideoAd&) = delete;

    // Loads the next video (a load already running is replaced).
    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const { return _loaded; }
    // Plays the loaded video; without one (or while one plays) logs why and
    // does nothing.
    void Show();
    bool IsShowing() const { return _showing; }
    const std::string& adUnitId() const { return _adUnitId; }

    AdEvent<>& OnAdLoaded() { return _loadedEvent; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return _failedToLoad; }
    AdEvent<AdReward>& OnAdRewarded() { return _rewarded; }
    AdEvent<>& OnAdClosed() { return _closed; }

    // SDK: MobileAds::ResetRunState; the event thread is stopped first.
    void ResetForTests();

  private:
    RewardBasedVideoAd() = default;

    // The countdown is held: the application has lost focus or is paused.
    static bool Held();
    // Holds or resumes the countdown as Held() says.
    void FollowApplication();
    // Runs the countdown on from `_left`.
    void Resume();
    void StopFollowingApplication();
    void UpdateCountdown();
    // Takes the video off the screen; false when none was showing.
    bool EndShow();
    void Finish();
    void CloseEarly();

    std::string _adUnitId;
    bool _loaded = false;
    bool _showing = false;
    double _endsAt = 0;
    // While held: the seconds left, frozen.
    bool _held = false;
    double _left = 0;
    std::uint64_t _focusListener = 0;
    std::uint64_t _pauseListener = 0;
    Subscription _load;
    Subscription _finish;
    Subscription _tick;
    AdEvent<> _loadedEvent;
    AdEvent<AdFailedToLoadEventArgs> _failedToLoad;
    AdEvent<AdReward> _rewarded;
    AdEvent<> _closed;
};

}  // namespace platform

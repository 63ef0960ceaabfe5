// The local mobile-ads SDK: a stand-in for a real ad network that serves
// banners, interstitials and rewarded videos drawn by the game's own UI, so
// the game runs, and is tested, with no network or vendor library.
//
// Operations (all on the main thread unless marked):
//
//   MobileAds::Initialize(onComplete)      onComplete is raised on the event thread
//   BannerView(unit, size, position)       LoadAd(request); shows itself once loaded
//   InterstitialAd(unit)                   LoadAd(request), IsLoaded(), Show(), closed event
//   RewardBasedVideoAd::Instance()         the one shared rewarded-video object:
//                                          LoadAd(request, unit), IsLoaded(), Show(),
//                                          rewarded, closed, failed-to-load events
//   AdRequest::Builder                     AddTestDevice(id) one at a time; Build()
//
// Every event is raised on the SDK's own event thread (AdEventThread), never
// on the caller's thread, one at a time in the order they happened; a
// rewarded video that earns its reward raises rewarded, then closed.
//
// Timing runs on the game's unscaled frame clock (MainThread timers), so a
// virtual clock runs the SDK as fast as it runs the game: a load takes
// LoadDelay() seconds, a rewarded video plays RewardedDuration() seconds.
// When a timed step is due the main thread hands its event to the event
// thread, which raises it.
//
// Test settings: the fill mode of each ad kind (a load that fails reports
// AD_NO_FILL_REASON or AD_OFFLINE_REASON), the load delay and the video
// length. A fill mode applies to the loads that end after it is set; the
// delay and the length to the loads and shows started after.
#pragma once

#include <functional>

#include "platform/ads/AdTypes.h"

namespace platform {

class MobileAds {
  public:
    MobileAds() = delete;

    static constexpr double DEFAULT_LOAD_DELAY = 0.5;
    static constexpr double DEFAULT_REWARDED_DURATION = 3.0;

    // Starts the SDK; `onComplete` (may be empty) is raised on the event
    // thread. Ads may be requested at once.
    static void Initialize(std::function<void()> onComplete);
    static bool IsInitialized();

    static void SetFillMode(AdKind kind, AdFillMode mode);
    static void SetFillModeAll(AdFillMode mode);
    static AdFillMode GetFillMode(AdKind kind);
    // Seconds of unscaled frame time; negative counts as 0.
    static void SetLoadDelay(double seconds);
    static double LoadDelay();
    static void SetRewardedDuration(double seconds);
    static double RewardedDuration();

    // Blocks until every event handed to the event thread so far has been
    // raised, and what its handlers handed on in turn. Lets a run on a
    // virtual clock see each event at the next frame. Not from the event
    // thread. any thread
    static void WaitForEvents();

    // Tests and fresh runs: stops the event thread (dropping events not yet
    // raised), queues the SDK's scene objects for destruction, forgets the
    // rewarded video's handlers and state and the house content, and puts
    // every setting back to its default. Call it after SceneManager::ResetRunState and before
    // MainThread::ResetRunState.
    static void ResetRunState();
};

}  // namespace platform

// A full-screen interstitial ad: loaded once, shown once over everything,
// closed by the user with its close button (Ads/Interstitial/Close), which
// raises the closed event once. A shown ad is used up: IsLoaded() is false
// again until it is loaded anew.
//
// Made, loaded, shown and destroyed on the main thread; handlers may be added
// and removed on any thread and are raised on the SDK's event thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"
#include "platform/rx/Subscription.h"

namespace platform {

class InterstitialAd {
  public:
    explicit InterstitialAd(std::string adUnitId);
    // A shown ad leaves the screen without a closed event.
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return _loaded; }
    // Shows the ad if it is loaded and no other interstitial is on the
    // screen; otherwise logs why and does nothing.
    void Show();

    const std::string& adUnitId() const { return _adUnitId; }

    AdEvent<>& OnAdLoaded() { return _events->loaded; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return _events->failedToLoad; }
    AdEvent<>& OnAdClosed() { return _events->closed; }

    // SDK: MobileAds::ResetRunState forgets the ad on the screen.
    static void ForgetShown();

  private:
    struct Events {
        AdEvent<> loaded;
        AdEvent<AdFailedToLoadEventArgs> failedToLoad;
        AdEvent<> closed;
    };

    void Close();

    std::string _adUnitId;
    bool _loaded = false;
    std::shared_ptr<Events> _events = std::make_shared<Events>();
    Subscription _load;
};

}  // namespace platform

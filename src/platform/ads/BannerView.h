// A banner ad: a strip as wide as the screen at the bottom (or top) that
// shows itself once it has loaded. Like a native ad view it stays on the
// screen, across scene loads, until Destroy() takes it down, even when this
// handle goes first. One banner is on the screen at a time: the last one
// loaded.
//
// Made, loaded and destroyed on the main thread; handlers may be added on any
// thread and are raised on the SDK's event thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"
#include "platform/rx/Subscription.h"

namespace platform {

class BannerView {
  public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    // Leaves a shown banner on the screen (see above).
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // Loads (again); the banner appears when the load succeeds.
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return _loaded; }
    // Takes the banner off the screen if it is the one shown and ends a
    // load in progress; a later LoadAd shows it again.
    void Destroy();

    const std::string& adUnitId() const { return _adUnitId; }
    AdSize size() const { return _size; }
    AdPosition position() const { return _position; }

    AdEvent<>& OnAdLoaded() { return _events->loaded; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return _events->failedToLoad; }

    // SDK: MobileAds::ResetRunState forgets the banner on the screen.
    static void ForgetShown();

  private:
    struct Events {
        AdEvent<> loaded;
        AdEvent<AdFailedToLoadEventArgs> failedToLoad;
    };

    std::string _adUnitId;
    AdSize _size;
    AdPosition _position;
    bool _loaded = false;
    // Shared with the events queued on the event thread.
    std::shared_ptr<Events> _events = std::make_shared<Events>();
    Subscription _load;
};

}  // namespace platform

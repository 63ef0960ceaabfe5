#include "platform/ads/BannerView.h"

#include <optional>
#include <utility>

#include "platform/ads/AdEventThread.h"
#include "platform/ads/AdLoad.h"
#include "platform/ads/AdOverlay.h"

namespace platform {

namespace {

// The banner on the screen, or nullptr.
BannerView* shown = nullptr;

}  // namespace

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : _adUnitId(std::move(adUnitId)), _size(size), _position(position) {}

BannerView::~BannerView() {
    if (shown == this) shown = nullptr;
}

void BannerView::ForgetShown() {
    shown = nullptr;
}

void BannerView::Destroy() {
    _load.Dispose();
    _loaded = false;
    if (shown == this) {
        shown = nullptr;
        AdOverlay::HideBanner();
    }
}

void BannerView::LoadAd(const AdRequest& /*request*/) {
    _load = detail::ScheduleAdLoad(AdKind::Banner, [this](std::optional<std::string> failure) {
        std::weak_ptr<Events> events = _events;
        if (failure) {
            AdEventThread::Post([events, reason = *failure] {
                if (auto e = events.lock()) e->failedToLoad.Raise({reason});
            });
            return;
        }
        _loaded = true;
        shown = this;
        AdOverlay::ShowBanner(_position);
        AdEventThread::Post([events] {
            if (auto e = events.lock()) e->loaded.Raise();
        });
    });
}

}  // namespace platform

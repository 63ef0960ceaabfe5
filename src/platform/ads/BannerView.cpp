/*
 * A successful load puts the banner on the screen by itself and then posts the outcome to the
 * event thread. The file-wide `shown` pointer records which view owns the single strip.
 */
#include "platform/ads/BannerView.h"

#include <optional>
#include <utility>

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
        if (!failure) {
            _loaded = true;
            // The newest load takes the strip over. Destroy on the earlier banner then finds
            // another owner and leaves the strip up.
            shown = this;
            AdOverlay::ShowBanner(_position);
        }
        // The weak pointer lets a queued event lapse when the view is gone.
        detail::PostLoadOutcome(std::weak_ptr<Events>(_events), std::move(failure));
    });
}

}  // namespace platform

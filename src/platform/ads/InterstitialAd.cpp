/*
 * Each successful load allows one showing: LoadAd sets the loaded flag, Show uses it up and takes
 * the single screen slot, and Close frees the slot and posts the closed event. The slot is the
 * file-wide `shown` pointer, shared by all interstitials.
 */
#include "platform/ads/InterstitialAd.h"

#include <optional>
#include <utility>

#include "platform/ads/AdEventThread.h"
#include "platform/ads/AdLoad.h"
#include "platform/ads/AdOverlay.h"
#include "platform/app/Log.h"

namespace platform {

namespace {

// The interstitial on the screen, or nullptr.
InterstitialAd* shown = nullptr;

}  // namespace

InterstitialAd::InterstitialAd(std::string adUnitId) : _adUnitId(std::move(adUnitId)) {}

InterstitialAd::~InterstitialAd() {
    // The overlay's close function holds `this`, so it must be dropped before the object goes.
    if (shown == this) {
        shown = nullptr;
        AdOverlay::HideInterstitial();
    }
}

void InterstitialAd::ForgetShown() {
    shown = nullptr;
}

void InterstitialAd::LoadAd(const AdRequest& /*request*/) {
    _loaded = false;
    _load =
        detail::ScheduleAdLoad(AdKind::Interstitial, [this](std::optional<std::string> failure) {
            if (!failure) _loaded = true;
            detail::PostLoadOutcome(std::weak_ptr<Events>(_events), std::move(failure));
        });
}

void InterstitialAd::Show() {
    if (!_loaded) {
        Log::Warning("ads: interstitial '" + _adUnitId + "' is not loaded; not shown");
        return;
    }
    // A refusal here leaves the loaded flag set, so this ad can still be shown later.
    if (shown != nullptr) {
        Log::Warning("ads: an interstitial is already on the screen; '" + _adUnitId +
                     "' not shown");
        return;
    }
    _loaded = false;
    shown = this;
    AdOverlay::ShowInterstitial([this] { Close(); });
}

void InterstitialAd::Close() {
    // A second close finds the slot already freed and posts nothing, so one showing raises
    // `closed` at most once.
    if (shown != this) return;
    shown = nullptr;
    AdOverlay::HideInterstitial();
    AdEventThread::Post([events = std::weak_ptr<Events>(_events)] {
        if (auto e = events.lock()) e->closed.Raise();
    });
}

}  // namespace platform

/*
 * Keeps the SDK's settings in one static record and lets loads read them through ScheduleAdLoad.
 * Event work goes to AdEventThread, while timed loads run through MainThread.
 */
#include "platform/ads/MobileAds.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ads/AdEventThread.h"
#include "platform/ads/AdLoad.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/HouseAds.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardBasedVideoAd.h"
#include "platform/rx/MainThread.h"

namespace platform {

namespace {

struct Settings {
    bool initialized = false;
    // Indexed by AdKind's value, 0 to 2; a further kind needs a further entry.
    std::array<AdFillMode, 3> fill = {AdFillMode::Fill, AdFillMode::Fill, AdFillMode::Fill};
    double loadDelay = MobileAds::DEFAULT_LOAD_DELAY;
    double rewardedDuration = MobileAds::DEFAULT_REWARDED_DURATION;
};

Settings& S() {
    static Settings settings;
    return settings;
}

std::size_t Index(AdKind kind) {
    return static_cast<std::size_t>(kind);
}

}  // namespace

// The flag is set before the callback is queued, so IsInitialized is already true when onComplete
// runs. An empty onComplete is allowed.
void MobileAds::Initialize(std::function<void()> onComplete) {
    S().initialized = true;
    AdEventThread::Post([fn = std::move(onComplete)] {
        if (fn) fn();
    });
}

bool MobileAds::IsInitialized() {
    return S().initialized;
}

void MobileAds::SetFillMode(AdKind kind, AdFillMode mode) {
    S().fill[Index(kind)] = mode;
}

void MobileAds::SetFillModeAll(AdFillMode mode) {
    S().fill.fill(mode);
}

AdFillMode MobileAds::GetFillMode(AdKind kind) {
    return S().fill[Index(kind)];
}

void MobileAds::SetLoadDelay(double seconds) {
    // A negative delay becomes 0.
    S().loadDelay = std::max(0.0, seconds);
}

double MobileAds::LoadDelay() {
    return S().loadDelay;
}

void MobileAds::SetRewardedDuration(double seconds) {
    S().rewardedDuration = std::max(0.0, seconds);
}

double MobileAds::RewardedDuration() {
    return S().rewardedDuration;
}

void MobileAds::WaitForEvents() {
    AdEventThread::WaitIdle();
}

// The event thread stops first, so queued events are dropped before the ads' state is torn down.
// The settings go back to their defaults last.
void MobileAds::ResetRunState() {
    AdEventThread::Stop();
    RewardBasedVideoAd::Instance().ResetForTests();
    InterstitialAd::ForgetShown();
    BannerView::ForgetShown();
    AdOverlay::ResetRunState();
    HouseAds::ResetRunState();
    S() = Settings{};
}

namespace detail {

// The delay is read now and the fill mode when the time is up: a SetLoadDelay made meanwhile does
// not touch this load, but a SetFillMode does decide its outcome. Each mode calls `done` once.
Subscription ScheduleAdLoad(AdKind kind, std::function<void(std::optional<std::string>)> done) {
    return MainThread::After(
        MobileAds::LoadDelay(),
        [kind, done = std::move(done)] {
            switch (MobileAds::GetFillMode(kind)) {
                case AdFillMode::Fill:
                    done(std::nullopt);
                    break;
                case AdFillMode::NoFill:
                    done(std::string(AD_NO_FILL_REASON));
                    break;
                case AdFillMode::Offline:
                    done(std::string(AD_OFFLINE_REASON));
                    break;
            }
        },
        /*unscaled=*/true);
}

}  // namespace detail

}  // namespace platform

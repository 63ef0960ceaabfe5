/*
 * Keeps a banner, an interstitial and a rewarded video requested from the ads SDK, and turns the
 * SDK's events into work on the main thread. Creation makes the component the live instance and
 * hooks it to the shell; its first activation starts the SDK, requests the ads and attaches the
 * rewarded-video handlers. Those handlers publish results on `_workaround`, to which ShowReward
 * listens, and keep the next video coming: a close requests another, a failure starts a timer
 * whose delay grows. An interstitial is replaced when it closes.
 */
#include "ads/AdManager.h"

#include <algorithm>

#include "localization/LanguageController.h"
#include "platform/ads/AdRequest.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardBasedVideoAd.h"
#include "platform/app/Log.h"
#include "platform/rx/MainThread.h"
#include "platform/rx/Rx.h"
#include "ui/Shell.h"
#include "ui/Toast.h"

namespace ads {

using platform::MainThread;

namespace {

// An SDK handler: raised on the SDK's event thread, it only hands `fn` to
// the main thread, where it runs if the component still lives.
template <class F>
auto OnMain(const std::weak_ptr<AdManager*>& self, F fn) {
    // The liveness test runs inside the posted call, not when the event is raised, because the
    // component may be destroyed in between. Destruction is on the main thread too, so it cannot
    // fall between the test and `fn`.
    return [self, fn](const auto&...) {
        MainThread::Post([self, fn] {
            if (auto alive = self.lock(); alive && *alive != nullptr) fn(**alive);
        });
    };
}

}  // namespace

std::array<std::string, AdManager::TEST_DEVICE_COUNT> AdManager::DefaultTestDevices() {
    return {"3F1C7A0E52B94D68A1E0C4F7B2D95A13", "A7D04E91C3F25B6807E1D9A4C6B3F250",
            "5C92E7B14A0D6F38C1B7E5A29D04F6E1", "E04B6A1D97C3F5280A6E4D1B9C7F3A52",
            "9B3E1F6C0A7D4852E6C19B3F7A0D5E48", "1D7A5C3E9F0B6248D3A7E1C5B9F04D6A"};
}

// Handlers receive weak copies of this holder, so a handler still attached does not keep it alive.
AdManager::AdManager() : _self(std::make_shared<AdManager*>(this)) {}

AdManager::~AdManager() {
    // Also when the scene frees the object without its hooks.
    if (instance == this) instance = nullptr;
    *_self = nullptr;
    // The rewarded-video object is shared and outlives this component, so its handlers must be
    // taken off. The interstitial is owned here and goes with the component.
    if (rewardBasedVideo != nullptr) {
        rewardBasedVideo->OnAdRewarded().Remove(_rewardedHandlers[0]);
        rewardBasedVideo->OnAdClosed().Remove(_rewardedHandlers[1]);
        rewardBasedVideo->OnAdFailedToLoad().Remove(_rewardedHandlers[2]);
        rewardBasedVideo->OnAdClosed().Remove(_rewardedHandlers[3]);
        rewardBasedVideo->OnAdLoaded().Remove(_rewardedHandlers[4]);
    }
}

void AdManager::OnCreate() {
    instance = this;
    // The shell paces interstitials through whichever manager is live.
    ui::Shell::sceneLoading = [] {
        // Looked up at each call, so the hook does nothing while no manager is live.
        if (instance) instance->SceneLoading();
    };
}

void AdManager::OnDestroy() {
    // The retry callback holds a bare `this`, unlike the SDK handlers, so it must be cancelled
    // here.
    _retryTimer.Dispose();
    if (instance == this) instance = nullptr;
}

void AdManager::OnFirstActive() {
    platform::MobileAds::Initialize({});
    RequestBanner();
    RequestInterstitial();

    rewardBasedVideo = &platform::RewardBasedVideoAd::Instance();
    const std::weak_ptr<AdManager*> self = _self;
    _rewardedHandlers[0] = rewardBasedVideo->OnAdRewarded().Add(
        OnMain(self, [](AdManager& m) { m._workaround.Publish(ShowResult::Finished); }));
    // A video watched to its reward gives Finished and then Skipped on closing; listeners that
    // take only the first result see Finished.
    _rewardedHandlers[1] = rewardBasedVideo->OnAdClosed().Add(
        OnMain(self, [](AdManager& m) { m._workaround.Publish(ShowResult::Skipped); }));
    _rewardedHandlers[2] = rewardBasedVideo->OnAdFailedToLoad().Add(OnMain(self, [](AdManager& m) {
        m._loadingReward = false;
        m.RetryRewardBasedVideo();
    }));
    _rewardedHandlers[3] = rewardBasedVideo->OnAdClosed().Add(
        OnMain(self, [](AdManager& m) { m.RequestRewardBasedVideo(); }));
    _rewardedHandlers[4] = rewardBasedVideo->OnAdLoaded().Add(OnMain(self, [](AdManager& m) {
        m._loadingReward = false;
        m._retryDelay = RETRY_DELAY_FIRST;
    }));

    // Requested after the handlers are attached, so the outcome of the first load is not missed.
    RequestRewardBasedVideo();
}

platform::Stream<AdManager::ShowResult> AdManager::workaround() const {
    return _workaround.AsStream().ObserveOnMain();
}

platform::AdRequest AdManager::adRequest() {
    platform::AdRequest::Builder builder;
    builder.AddTestDevice(platform::AdRequest::TEST_DEVICE_SIMULATOR);
    const auto devices = instance != nullptr ? instance->testDevices : DefaultTestDevices();
    for (const std::string& id : devices) builder.AddTestDevice(id);
    return builder.Build();
}

void AdManager::SceneLoading() {
    // The count before this change decides: 0 on the first does nothing, 1 on the second shows. If
    // no interstitial is loaded then, the turn passes and the next comes two changes later.
    const int before = loadingsCount;
    ++loadingsCount;
    if (before % 2 == 1) Show();
}

void AdManager::Show() {
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void AdManager::ShowReward() {
    // Subscribed before the branch below, so a Failed published there is heard. First() ends the
    // subscription after one result of any kind.
    workaround()
        .First()
        .Subscribe([](ShowResult result) {
            if (result == ShowResult::Failed)
                ui::Toast::Show(localization::LanguageController::GetString("adnet_failed"));
        })
        .Forever();
    if (rewardBasedVideo != nullptr && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
    } else {
        _workaround.Publish(ShowResult::Failed);
        // The player asks for a video now: a retry waiting out a long delay
        // (the network was gone a while) would keep failing them for up to
        // a minute after it is back.
        _retryDelay = RETRY_DELAY_FIRST;
        // A load under way is left to finish; if it fails, its retry waits only the first delay, 2
        // s.
        if (!_loadingReward) RequestRewardBasedVideo();
    }
}

void AdManager::RequestBanner() {
    bannerView = std::make_unique<platform::BannerView>(
        bannerIdAndroid, platform::AdSize::SmartBanner, platform::AdPosition::Bottom);
    bannerView->LoadAd(adRequest());
}

void AdManager::RequestInterstitial() {
    interstitial = std::make_unique<platform::InterstitialAd>(interIdAndroid);
    interstitial->LoadAd(adRequest());
    _interstitialClosedHandler = interstitial->OnAdClosed().Add(
        OnMain(std::weak_ptr<AdManager*>(_self), [](AdManager& m) { m.OnInterstitialClosed(); }));
}

void AdManager::OnInterstitialClosed() {
    // The id belongs to the old ad and must be used before RequestInterstitial overwrites it.
    if (interstitial) interstitial->OnAdClosed().Remove(_interstitialClosedHandler);
    RequestInterstitial();
}

void AdManager::RequestRewardBasedVideo() {
    // A request made while a retry is waiting takes its place; otherwise the timer would load a
    // second time.
    _retryTimer.Dispose();
    if (rewardBasedVideo == nullptr) rewardBasedVideo = &platform::RewardBasedVideoAd::Instance();
    _loadingReward = true;
    rewardBasedVideo->LoadAd(adRequest(), rewardIdAndroid);
}

void AdManager::RetryRewardBasedVideo() {
    // This wait uses the delay from before the doubling: failures in a row wait 2, 4, 8, 16, 32,
    // then 60 s, as 64 is capped.
    const double delay = _retryDelay;
    _retryDelay = std::min(_retryDelay * 2, RETRY_DELAY_MAX);
    platform::Log::Info("ads: the rewarded video failed to load; next try in " +
                        std::to_string(static_cast<int>(delay)) + " s");
    _retryTimer = MainThread::After(
        delay, [this] { RequestRewardBasedVideo(); }, /*unscaled=*/true);
}

}  // namespace ads

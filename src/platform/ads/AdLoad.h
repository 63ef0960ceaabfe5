// The timed load every kind of ad shares (inside the SDK). main thread
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ads/AdEventThread.h"
#include "platform/ads/AdTypes.h"
#include "platform/rx/Subscription.h"

namespace platform::detail {

// After MobileAds::LoadDelay() of unscaled frame time, on the main thread,
// calls `done` with nothing (the ad loaded) or the reason it failed, as the
// kind's fill mode says at that moment. Disposing the handle cancels the load.
Subscription ScheduleAdLoad(AdKind kind, std::function<void(std::optional<std::string>)> done);

// Raises the outcome of a load on the event thread — `failedToLoad` with the
// reason, or `loaded` — unless the ad's events are gone by then.
template <class Events>
void PostLoadOutcome(std::weak_ptr<Events> events, std::optional<std::string> failure) {
    AdEventThread::Post([events = std::move(events), failure = std::move(failure)] {
        const std::shared_ptr<Events> e = events.lock();
        if (!e) return;
        if (failure) {
            e->failedToLoad.Raise({*failure});
        } else {
            e->loaded.Raise();
        }
    });
}

}  // namespace platform::detail

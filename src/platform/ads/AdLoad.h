// The timed load every kind of ad shares (inside the SDK). main thread
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/rx/Subscription.h"

namespace platform::detail {

// After MobileAds::LoadDelay() of unscaled frame time, on the main thread,
// calls `done` with nothing (the ad loaded) or the reason it failed, as the
// kind's fill mode says at that moment. Disposing the handle cancels the load.
Subscription ScheduleAdLoad(AdKind kind, std::function<void(std::optional<std::string>)> done);

}  // namespace platform::detail

// The small value types of the local mobile-ads SDK. any thread
#pragma once

#include <string>

namespace platform {

// The banner sizes the SDK serves. SmartBanner: as wide as the screen, as
// high as the SDK chooses (SMART_BANNER_HEIGHT reference units).
enum class AdSize { SmartBanner };
inline constexpr float SMART_BANNER_HEIGHT = 60.0f;

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

// The three kinds of ad, for the per-kind test settings.
enum class AdKind { Banner, Interstitial, Rewarded };

// What a load of an ad kind ends in (a test setting): Fill loads the ad;
// NoFill and Offline fail it and raise failed-to-load with their reason.
enum class AdFillMode { Fill, NoFill, Offline };

// The reasons a failed load reports.
inline constexpr const char* AD_NO_FILL_REASON = "No fill";
inline constexpr const char* AD_OFFLINE_REASON = "Network error";

// What a watched rewarded video grants.
struct AdReward {
    std::string type;
    double amount = 0;
};

// The payload of a failed-to-load event.
struct AdFailedToLoadEventArgs {
    std::string message;
};

}  // namespace platform

// The SDK's pictures on the screen: one canvas above everything, built in
// the current scene the first time an ad needs it and kept across scene
// loads. Its objects, by path:
//
//   Ads                     the canvas (sortOrder SORT_ORDER)
//   Ads/Banner              the banner strip: full width, SMART_BANNER_HEIGHT
//                           high, at the bottom (or top); Ads/Banner/Label "Ad",
//                           Ads/Banner/Line the house line (HouseAds), the
//                           next one every 30 s while the banner is shown
//   Ads/Interstitial        a full-screen panel that takes every pointer: a
//                           tip card; Ads/Interstitial/Title "Advertisement",
//                           Ads/Interstitial/Picture the tip's picture
//                           (inactive without one), Ads/Interstitial/Tip its
//                           text, Ads/Interstitial/Close its close button
//   Ads/Rewarded            a full-screen panel; Ads/Rewarded/Title the
//                           showcase's title (HouseAds), Ads/Rewarded/Showcase
//                           what the reward unlocks: …/Showcase/Neck a neck
//                           with the chord's String0.. and Dot0.. (the
//                           fingers land one string at a time), or
//                           …/Showcase/Picture the item's picture,
//                           Ads/Rewarded/Countdown the seconds left,
//                           Ads/Rewarded/Close its close button
//
// The objects belong to their scene. When they are freed (a scene reset, a
// destroy) the overlay forgets them and builds them again when next needed.
// main thread
#pragma once

#include <functional>
#include <string>

#include "platform/ads/AdTypes.h"

namespace platform {
class GameObject;
}

namespace platform {

class AdOverlay {
  public:
    AdOverlay() = delete;

    static constexpr int SORT_ORDER = 32000;
    static constexpr float CLOSE_BUTTON_SIZE = 64.0f;
    static constexpr const char* BANNER_SPRITE = "images/ui/banner";
    static constexpr const char* DOT_SPRITE = "images/ui/dot";
    static constexpr const char* TITLE = "Advertisement";

    static void ShowBanner(AdPosition position);
    static void HideBanner();
    // Shows the interstitial panel; a click on its close button calls
    // `onClose` (once the panel is shown again, the new function).
    static void ShowInterstitial(std::function<void()> onClose);
    static void HideInterstitial();
    static void ShowRewarded(std::function<void()> onClose);
    static void SetCountdown(const std::string& text);
    static void HideRewarded();

    // The root object, or nullptr while none is built.
    static GameObject* Root();
    // Hides the panels, queues the objects for destruction and forgets them
    // and the close functions.
    static void ResetRunState();
};

}  // namespace platform

// The game's house ads: what the stand-in ads SDK shows when it has no paid
// ad (platform::HouseAds). The banner's lines name the modes, tips and the
// instruments still locked; the interstitial's tip cards each have a picture
// from images/tips/. Texts in the system language (Russian or English).
// main thread
#pragma once

#include <string>
#include <vector>

#include "platform/ads/HouseAds.h"

namespace scenes {

// One tip: its picture's name under images/tips/ and its texts, [0] Russian,
// [1] English.
struct HouseTip {
    const char* picture;
    const char* text[2];
};

// The tip cards, in the order the interstitial shows them.
const std::vector<HouseTip>& HouseTips();

// The banner's lines now: fixed lines and tips, with a line for each
// instrument still locked.
std::vector<std::string> HouseBannerLines();
std::vector<platform::HouseCard> HouseTipCards();

// The rewarded video's showcase of the offer asked last
// (catalog::RxPopup::offered): a chord's shape on its panel's neck, an
// instrument's picture, or a plain title for anything else.
platform::HouseShowcase HouseShowcase();

// Hands the content above to the ads SDK.
void RegisterHouseAds();

}  // namespace scenes

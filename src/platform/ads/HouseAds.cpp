/*
 * Holds the content the game registered and answers each request by calling the matching function
 * again, or with a placeholder if there is none.
 */
#include "platform/ads/HouseAds.h"

#include <utility>

namespace platform {

namespace {

HouseContent& Content() {
    static HouseContent content;
    return content;
}

}  // namespace

void HouseAds::Register(HouseContent content) {
    Content() = std::move(content);
}

std::string HouseAds::BannerLine(std::size_t index) {
    if (!Content().bannerLines) return FALLBACK_LINE;
    const std::vector<std::string> lines = Content().bannerLines();
    if (lines.empty()) return FALLBACK_LINE;
    return lines[index % lines.size()];
}

HouseCard HouseAds::TipCard(std::size_t index) {
    if (!Content().tipCards) return HouseCard{};
    const std::vector<HouseCard> cards = Content().tipCards();
    if (cards.empty()) return HouseCard{};
    return cards[index % cards.size()];
}

HouseShowcase HouseAds::Showcase() {
    if (!Content().showcase) return HouseShowcase{FALLBACK_TITLE, {}, {}, {}};
    return Content().showcase();
}

void HouseAds::ResetRunState() {
    Content() = HouseContent{};
}

}  // namespace platform

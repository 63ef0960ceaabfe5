// What the stand-in SDK shows when it has no paid ad to serve: house ads
// about the game itself. The game registers its content at start-up; with
// nothing registered the SDK shows plain placeholders (the platform layer's
// own tests run that way).
//
//   banner       one line at a time, the next every BANNER_LINE_SECONDS of
//                unscaled frame time while the banner is shown
//   interstitial a tip card: a picture and a text, the next card at each show
//   rewarded     a showcase of what the reward unlocks: a title and either a
//                picture or a chord's shape on a neck
//
// Each function is asked afresh when its content is needed, so the content
// may follow the game's state (the language, what is still locked).
// main thread
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HouseCard {
    std::string text;
    // A sprite path (as Sprite::Load takes it); empty for no picture.
    std::string picture;
};

struct HouseShowcase {
    std::string title;
    // A sprite path shown when `frets` is empty.
    std::string picture;
    // A chord's shape, low string first: the fret of each string, 0 open,
    // -1 muted. Empty when the reward is shown as a picture.
    std::vector<int> frets;
    // Played as each finger lands (a picture: once, as it shows); may be
    // empty. The game's side decides whether its sound is on.
    std::function<void()> sound;
};

struct HouseContent {
    std::function<std::vector<std::string>()> bannerLines;
    std::function<std::vector<HouseCard>()> tipCards;
    std::function<HouseShowcase()> showcase;
};

class HouseAds {
  public:
    HouseAds() = delete;

    static constexpr double BANNER_LINE_SECONDS = 30.0;
    // The placeholders shown with nothing registered: the banner's line, the
    // showcase's title; a tip card is then empty (its panel's title says
    // "Advertisement").
    static constexpr const char* FALLBACK_LINE = "Ad";
    static constexpr const char* FALLBACK_TITLE = "Advertisement";

    // Replaces the content; empty functions fall back to the placeholders.
    static void Register(HouseContent content);

    // The banner's `index`-th line (wrapping round), the `index`-th tip card
    // and the showcase; the placeholders where nothing (or an empty list)
    // is registered.
    static std::string BannerLine(std::size_t index);
    static HouseCard TipCard(std::size_t index);
    static HouseShowcase Showcase();

    // Tests and fresh runs: forgets the content.
    static void ResetRunState();
};

}  // namespace platform

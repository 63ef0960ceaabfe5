#include "platform/ads/HouseAds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::HouseAds;

class HouseAdsTest : public ::testing::Test {
  protected:
    void TearDown() override { HouseAds::ResetRunState(); }
};

// With nothing registered, or with empty lists, the SDK shows its plain
// placeholders.
TEST_F(HouseAdsTest, NothingRegisteredGivesThePlaceholders) {
    EXPECT_EQ(HouseAds::BannerLine(0), HouseAds::FALLBACK_LINE);
    EXPECT_EQ(HouseAds::BannerLine(7), HouseAds::FALLBACK_LINE);
    EXPECT_TRUE(HouseAds::TipCard(3).text.empty());
    EXPECT_TRUE(HouseAds::TipCard(3).picture.empty());
    EXPECT_EQ(HouseAds::Showcase().title, HouseAds::FALLBACK_TITLE);

    platform::HouseContent empty;
    empty.bannerLines = [] { return std::vector<std::string>{}; };
    empty.tipCards = [] { return std::vector<platform::HouseCard>{}; };
    HouseAds::Register(empty);
    EXPECT_EQ(HouseAds::BannerLine(2), HouseAds::FALLBACK_LINE);
    EXPECT_TRUE(HouseAds::TipCard(2).text.empty());
}

// The lines and cards go round; each is asked afresh, so a list that
// changes (an instrument unlocked) shows at the next change.
TEST_F(HouseAdsTest, LinesAndCardsWrapAndFollowTheContent) {
    std::vector<std::string> lines = {"a", "b", "c"};
    platform::HouseContent content;
    content.bannerLines = [&lines] { return lines; };
    content.tipCards = [] {
        return std::vector<platform::HouseCard>{{"one", "images/tips/one"}, {"two", ""}};
    };
    HouseAds::Register(content);
    const struct {
        std::size_t index;
        const char* line;
        const char* card;
    } cases[] = {{0, "a", "one"}, {1, "b", "two"}, {2, "c", "one"}, {3, "a", "two"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HouseAds::BannerLine(c.index), c.line) << c.index;
        EXPECT_EQ(HouseAds::TipCard(c.index).text, c.card) << c.index;
    }
    lines = {"x"};
    EXPECT_EQ(HouseAds::BannerLine(2), "x");

    HouseAds::ResetRunState();
    EXPECT_EQ(HouseAds::BannerLine(0), HouseAds::FALLBACK_LINE);
}

}  // namespace

// Vertical stacking of active children.

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace {

using platform::RectTransform;
using platform::TextAnchor;
using platform::VerticalLayoutGroup;

struct Placed {
    float top, left, width, height;  // canvas units, top measured down from the group's top
};

class VerticalLayoutGroupTest : public uitest::UiFixture {};

TEST_F(VerticalLayoutGroupTest, StacksActiveChildrenFromTheTop) {
    struct Case {
        const char* name;
        bool expandHeight;
        bool controlWidth;
        TextAnchor alignment;
        // One entry per active child, in order. The stack is 40 + 60 + 20 + 2 × 5 = 130 high in an
        // inner height of 280. Aligned low it starts at 300 - 10 - 130 = 160. Expanded, the spare
        // 150 gives each slot 50 more, so the second child starts at 10 + 90 + 5 = 105.
        std::vector<Placed> expected;
    };
    // Group 400 × 300 with padding 10 all round, spacing 5; children 100 × 40,
    // 200 × 60, an inactive one, 50 × 20.
    const Case cases[] = {
        {"packed, upper centre",
         false,
         false,
         TextAnchor::UpperCenter,
         {{10, 150, 100, 40}, {55, 100, 200, 60}, {120, 175, 50, 20}}},
        {"packed, lower left",
         false,
         false,
         TextAnchor::LowerLeft,
         {{160, 10, 100, 40}, {205, 10, 200, 60}, {270, 10, 50, 20}}},
        {"slots expanded, widths controlled",
         true,
         true,
         TextAnchor::UpperCenter,
         {{10, 10, 380, 40}, {105, 10, 380, 60}, {220, 10, 380, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its group in a fresh scene, so the fixture's set-up and tear-down run
        // again inside the loop, besides the calls gtest makes around the test.
        SetUp();
        RectTransform* group =
            Rect("group", canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300});
        std::vector<RectTransform*> kids;
        const platform::Vec2 sizes[] = {{100, 40}, {200, 60}, {70, 70}, {50, 20}};
        for (const auto& size : sizes) {
            // Centred anchors and an uneven pivot make sure the layout places the edges of a child
            // and not merely its pivot point.
            kids.push_back(Rect("kid", &group->gameObject(), {.5f, .5f}, {.5f, .5f}, {.3f, .8f},
                                {0, 0}, size));
        }
        kids[2]->gameObject().SetActive(false);
        // Dropping the inactive child keeps kids parallel to c.expected. Had it taken a slot, the
        // last child of the first case would sit 75 lower, at 195.
        kids.erase(kids.begin() + 2);
        auto* layout = group->gameObject().AddComponent<VerticalLayoutGroup>();
        // Enabling lays out at once, so the component is switched off while its fields are set;
        // the positions checked below come from the explicit LayoutNow, which works on a disabled
        // group.
        layout->SetEnabled(false);
        layout->padding = {10, 10, 10, 10};
        layout->spacing = 5;
        layout->childAlignment = c.alignment;
        layout->childForceExpandHeight = c.expandHeight;
        layout->childControlWidth = c.controlWidth;
        layout->LayoutNow();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            const auto corners = kids[i]->GetWorldCorners();  // bl, tl, tr, br
            const float groupTop = 100 + 300;
            EXPECT_NEAR(groupTop - corners[1].y, c.expected[i].top, 1e-3) << i;
            EXPECT_NEAR(corners[0].x - 100, c.expected[i].left, 1e-3) << i;
            EXPECT_NEAR(corners[2].x - corners[0].x, c.expected[i].width, 1e-3) << i;
            EXPECT_NEAR(corners[1].y - corners[0].y, c.expected[i].height, 1e-3) << i;
        }
        TearDown();
    }
}

TEST_F(VerticalLayoutGroupTest, LaysOutWhenEnabledAndEachFrameButNotWhileDisabled) {
    RectTransform* group = Rect("group", canvasObject, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 300});
    auto* layout = group->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->SetEnabled(false);
    layout->childForceExpandHeight = false;
    RectTransform* kid =
        Rect("kid", &group->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 50});
    layout->spacing = 0;
    layout->SetEnabled(true);  // lays out at once
    // The position is taken from the layout itself, so the test depends only on whether later
    // frames restore it.
    const float top = kid->AnchoredPosition().y;
    kid->SetAnchoredPosition({0, top - 7});  // a shake moves it
    platform::SceneManager::Update();
    EXPECT_FLOAT_EQ(kid->AnchoredPosition().y, top);
    // Once disabled, the group must leave the same displacement of 7 alone.
    layout->SetEnabled(false);
    kid->SetAnchoredPosition({0, top - 7});
    platform::SceneManager::Update();
    EXPECT_FLOAT_EQ(kid->AnchoredPosition().y, top - 7);
}

}  // namespace

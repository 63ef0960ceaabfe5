// The string views and their container: taps from the primary pointer, the
// rest after a pluck, the layout for six and four strings, lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "catalog/Settings.h"
#include "game/StringsRig.h"
#include "platform/tween/TweenManager.h"

namespace {

using Guitar::GameManager;
using Guitar::Strings;

// Records, by idx, each view published on Strings::taps, so a test compares whole strums as one
// list in the order entered. Its own subscriber only writes the idx down; tests that need a string
// to sound, shake or rest call DoBehaviour themselves or subscribe a callback that does.
class StringsTest : public gametest::StringsRig {
  protected:
    void SetUp() override {
        StringsRig::SetUp();
        // Runs a full frame before the test body, because origin is measured in that frame and
        // most tests read it straight away.
        Show();
        _taps =
            Strings::taps.Subscribe([this](GStrings::String* view) { taps.push_back(view->idx); });
    }
    void TearDown() override {
        // Disposed while the fixture still exists, since the callback holds this and writes to its
        // taps vector.
        _taps.Dispose();
        StringsRig::TearDown();
    }

    std::vector<int> taps;

  private:
    platform::Subscription _taps;
};

TEST_F(StringsTest, SlidingAcrossAllSixStringsTapsEachOnceInTheOrderEntered) {
    struct Case {
        const char* name;
        int pointer;
        bool downward;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"first finger, top to bottom", 0, true, {5, 4, 3, 2, 1, 0}},
        {"first finger, bottom to top", 0, false, {0, 1, 2, 3, 4, 5}},
        {"mouse", platform::PointerEventData::MOUSE, true, {5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so taps left over from the previous slide would otherwise
        // count towards this one.
        taps.clear();
        const platform::Vec2 top{500, AREA_TOP + 5};
        // Both ends lie 5 pixels inside the outer strings: 5 below the top edge of the first, and
        // 75 into the 80-high last one. The slide's sixty moves are each much shorter than a
        // string is high, so none is jumped over.
        const platform::Vec2 bottom{500, AREA_TOP + 5 * (VIEW_HEIGHT + Strings::SPACING) + 75};
        Slide(c.pointer, c.downward ? top : bottom, c.downward ? bottom : top);
        EXPECT_EQ(taps, c.expected);
        Frame();
    }
}

TEST_F(StringsTest, LeftHandedTheLowestStringIsAtTheBottomAndSoundsThere) {
    std::array<float, 6> rightHanded{};
    for (std::size_t i = 0; i < 6; ++i) rightHanded[i] = views[i]->origin.y;
    // Setting the value is followed by an explicit Layout() and a frame; only then do the origins
    // hold the new places.
    catalog::Settings::leftHanded.Set(true);
    Strings::Layout();
    Frame();
    // The same six places, in the other order.
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // String 0 takes the place string 5 had, string 1 that of string 4, and so on. With the
        // setting on, string 0 is at the top, which is why the downward slide below reads 0 to 5.
        EXPECT_EQ(views[i]->origin.y, rightHanded[5 - i]);
        EXPECT_EQ(views[i]->origin, views[i]->transform().LocalPosition());
    }
    const platform::Vec2 top{500, AREA_TOP + 5};
    const platform::Vec2 bottom{500, AREA_TOP + 5 * (VIEW_HEIGHT + Strings::SPACING) + 75};
    Slide(0, top, bottom);
    EXPECT_EQ(taps, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    Frame();

    // And back, with the bass's four strings as well.
    catalog::Settings::leftHanded.Set(false);
    // No Layout() call is needed here: changing the instrument asks for the pass itself, and that
    // pass also picks up the setting just switched back. Local y grows upwards, so a smaller
    // origin.y means lower on the screen.
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    Frame();
    EXPECT_LT(views[0]->origin.y, views[3]->origin.y);
    catalog::Settings::leftHanded.Set(true);
    Strings::Layout();
    Frame();
    EXPECT_GT(views[0]->origin.y, views[3]->origin.y);
    catalog::Settings::leftHanded.Set(false);
}

TEST_F(StringsTest, TheMouseStrumsOnlyWithItsButtonHeld) {
    // Moving across the strings to reach a button plays nothing; a press on
    // the string under the mouse plucks it, and a held drag strums on.
    platform::EventSystem::PointerMove(platform::PointerEventData::MOUSE, Row(0));
    platform::EventSystem::PointerMove(platform::PointerEventData::MOUSE, Row(3));
    EXPECT_TRUE(taps.empty());
    // Rows count from the top, so row r holds string 5 - r: the press on row 3 plucks string 2 and
    // the drag to row 4 plucks string 1. Row 5 is reached after the release and adds nothing.
    platform::EventSystem::PointerDown(platform::PointerEventData::MOUSE, Row(3));
    platform::EventSystem::PointerMove(platform::PointerEventData::MOUSE, Row(4));
    platform::EventSystem::PointerUp(platform::PointerEventData::MOUSE, Row(4));
    platform::EventSystem::PointerMove(platform::PointerEventData::MOUSE, Row(5));
    EXPECT_EQ(taps, (std::vector<int>{2, 1}));
}

// The point (1200, 700) is outside the strings' area, which is 1040 wide and ends at y 640, so the
// first finger stays primary without tapping anything itself.
TEST_F(StringsTest, ASecondFingerTapsNothing) {
    // The first finger rests off the strings; the second slides over them.
    platform::EventSystem::PointerDown(0, {1200, 700});
    Slide(1, Row(0), Row(5));
    EXPECT_TRUE(taps.empty());
    platform::EventSystem::PointerUp(0, {1200, 700});
}

TEST_F(StringsTest, APluckedStringRestsUntilItsShakeEnds) {
    views[3]->note = 55;
    // Stands in for a playing mode: each tap plucks its string. Only string 3 is given a note, so
    // string 4 never enters its rest and can be tapped again at once.
    auto pluck = Strings::taps.Subscribe([](GStrings::String* view) { view->DoBehaviour(); });
    // String 3 is the third from the top; string 4 lies above it.
    platform::EventSystem::PointerDown(0, Row(2));
    EXPECT_TRUE(views[3]->isPlayed);
    platform::EventSystem::PointerMove(0, Row(1));
    Frame(6);  // 0.1 s
    platform::EventSystem::PointerMove(0, Row(2));
    EXPECT_EQ(taps, (std::vector<int>{3, 4}));

    // Together with the six frames above this makes about 0.25 s since the pluck, enough for the
    // shake to end. Coming back to string 3 at 0.1 s gave no tap; coming back now does.
    Seconds(0.15f);
    EXPECT_FALSE(views[3]->isPlayed);
    EXPECT_EQ(views[3]->transform().LocalPosition(), views[3]->origin);
    platform::EventSystem::PointerMove(0, Row(1));
    platform::EventSystem::PointerMove(0, Row(2));
    platform::EventSystem::PointerUp(0, Row(2));
    EXPECT_EQ(taps, (std::vector<int>{3, 4, 4, 3}));
    pluck.Dispose();
}

TEST_F(StringsTest, APluckDuringAnotherShakeStillRests) {
    // A song mode shakes the string without plucking it; a tap plucks it
    // while that shake runs.
    views[1]->Shake();
    Frame(3);
    views[1]->note = 45;
    // The first shake is only 0.05 s in. The pluck must still mark the string as played and have
    // that mark cleared later, or the string would ignore every further tap.
    views[1]->DoBehaviour();
    EXPECT_TRUE(views[1]->isPlayed);
    Seconds(0.25f);
    EXPECT_FALSE(views[1]->isPlayed);
}

TEST_F(StringsTest, AStringWithoutANoteStaysAtRestWhenPlucked) {
    // With no note there is no shake, so isPlayed must stay false: no tween would be there to
    // clear it.
    views[2]->DoBehaviour();
    EXPECT_FALSE(views[2]->isPlayed);
    EXPECT_EQ(views[2]->tween, nullptr);
}

TEST_F(StringsTest, TheShakeMovesOnlyVerticallyAndReturnsToOrigin) {
    views[1]->note = 45;
    views[1]->DoBehaviour();
    float furthest = 0.0f;
    for (int i = 0; i < 12; ++i) {
        Frame();
        const platform::Vec3 offset = views[1]->transform().LocalPosition() - views[1]->origin;
        EXPECT_FLOAT_EQ(offset.x, 0.0f);
        EXPECT_LE(std::abs(offset.y), GStrings::String::SHAKE_STRENGTH + 1e-3f);
        furthest = std::max(furthest, std::abs(offset.y));
    }
    // Without a lower bound the limits in the loop would also hold for a string that never moved.
    EXPECT_GT(furthest, 1.0f);
    Frame(2);
    EXPECT_FALSE(views[1]->isPlayed);
    EXPECT_EQ(views[1]->transform().LocalPosition(), views[1]->origin);
}

TEST_F(StringsTest, ChangingToBassHidesTheTopTwoStringsAndMeasuresAgainAtTheFrameEnd) {
    std::array<platform::Vec3, 6> guitarOrigins{};
    for (int i = 0; i < 6; ++i) {
        guitarOrigins[static_cast<std::size_t>(i)] = views[static_cast<std::size_t>(i)]->origin;
        EXPECT_EQ(views[static_cast<std::size_t>(i)]->origin,
                  views[static_cast<std::size_t>(i)]->transform().LocalPosition());
    }
    EXPECT_FALSE(group->enabled());

    // Hiding the views and changing the spacing happen inside Set itself; only the measuring of
    // origins waits for the end of the frame.
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    EXPECT_FALSE(views[4]->gameObject().activeSelf());
    EXPECT_FALSE(views[5]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Strings::vgl()->spacing, Strings::BASS_SPACING);
    // Not measured before the frame ends.
    EXPECT_EQ(views[3]->origin, guitarOrigins[3]);
    Frame();
    EXPECT_FALSE(group->enabled());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[static_cast<std::size_t>(i)]->origin,
                  views[static_cast<std::size_t>(i)]->transform().LocalPosition());
    }
    // String 3 now heads the stack; the four are 80 + 49 apart.
    EXPECT_EQ(views[3]->origin, guitarOrigins[5]);
    EXPECT_FLOAT_EQ(views[2]->origin.y - views[3]->origin.y,
                    -(VIEW_HEIGHT + Strings::BASS_SPACING));

    GameManager::guitar.Set(GameManager::Guitar::Rock);
    EXPECT_TRUE(views[4]->gameObject().activeSelf());
    EXPECT_TRUE(views[5]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Strings::vgl()->spacing, Strings::SPACING);
    Frame();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[static_cast<std::size_t>(i)]->origin,
                  guitarOrigins[static_cast<std::size_t>(i)]);
    }
}

TEST_F(StringsTest, AStringShakingThroughALayoutPassSettlesOnItsNewPlace) {
    views[2]->note = 50;
    views[2]->DoBehaviour();
    Frame(3);
    // The layout pass arrives while string 2 is displaced by its shake, three frames in. Measuring
    // it then would store the displacement in origin.
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    Seconds(0.3f);
    EXPECT_EQ(views[2]->transform().LocalPosition(), views[2]->origin);
    EXPECT_FALSE(views[2]->isPlayed);
    // The place the layout gives it, not one off by a shake.
    EXPECT_FLOAT_EQ(views[2]->origin.y - views[3]->origin.y,
                    -(VIEW_HEIGHT + Strings::BASS_SPACING));
}

TEST_F(StringsTest, APluckInTheFrameOfALayoutPassLeavesTheRestPlaceUnshaken) {
    const platform::Vec3 rest = views[2]->origin;
    // The pass is requested before the pluck but measured at the end of the same frame, so both
    // compete for the view's position. The arrangement is unchanged, so origin must come out equal
    // to rest.
    Strings::Layout();
    views[2]->note = 50;
    views[2]->DoBehaviour();
    Frame();
    EXPECT_EQ(views[2]->origin, rest);
    Seconds(0.3f);
    EXPECT_EQ(views[2]->transform().LocalPosition(), rest);
}

TEST_F(StringsTest, LayoutRunsItsActionAfterMeasuring) {
    int calls = 0;
    platform::Vec3 seen;
    Strings::Layout([&] {
        ++calls;
        // Copies origin at the moment the action runs, which shows that the new places can already
        // be read from inside it.
        seen = views[0]->origin;
    });
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, views[0]->transform().LocalPosition());
}

TEST_F(StringsTest, UnlitAfterBacklitTurnsEveryStringWhite) {
    for (GStrings::String* view : views) view->Backlit();
    // Confirms that the lighting took hold, so the check after Unlit() cannot pass on pictures
    // that never changed.
    EXPECT_EQ(views[0]->image->color, GStrings::String::LIT);
    Strings::Unlit();
    for (GStrings::String* view : views) EXPECT_EQ(view->image->color, GStrings::String::UNLIT);
}

}  // namespace

/*
 * Checks the easing curves first as plain functions of t and then on a running tween. The
 * curve-wide tests walk the list AllEases builds from the enum's integer range, with Overshoots
 * and IsInOut sorting the curves by the shape expected of them. The table of known values is
 * looked up through ParseEase, so it ties each listed name to numbers and not just to an
 * enumerator. The last test advances frames through the fixture to see which ease a tween really
 * applies.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenFixture.h"

namespace {

using platform::Ease;
using platform::EaseName;
using platform::EaseValue;
using platform::ParseEase;

// Relies on the enumerators being contiguous, with Linear first and InOutBounce last. A curve
// added outside that range would be skipped by the tests that loop over this list.
std::vector<Ease> AllEases() {
    std::vector<Ease> all;
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        all.push_back(static_cast<Ease>(i));
    }
    return all;
}

bool Overshoots(Ease ease) {
    switch (ease) {
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack:
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return true;
        default:
            return false;
    }
}

bool IsInOut(Ease ease) {
    // A name shorter than five characters is compared whole, as substr stops at the end. "InQuad"
    // gives "InQua" and does not match.
    return EaseName(ease).substr(0, 5) == "InOut";
}

TEST(Ease, EveryCurveRunsFromZeroToOneAndClampsOutside) {
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(ease, 2.0f), 1.0f);
        EXPECT_EQ(EaseValue(ease, NAN_F), 0.0f);
        // The curve itself meets its end points: no jump at either end (the
        // Circ curves are vertical there, hence the tiny step).
        EXPECT_NEAR(EaseValue(ease, 1e-6f), 0.0f, 0.01f);
        // The slack fits the steepest ends: a quarter circle at 1e-6 from its vertical end is off
        // by about sqrt(2e-6) = 0.0014, well under 0.01.
        EXPECT_NEAR(EaseValue(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(Ease, InOutCurvesJoinTheirHalvesAtTheMiddle) {
    for (Ease ease : AllEases()) {
        if (!IsInOut(ease)) continue;
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_NEAR(EaseValue(ease, 0.5f), 0.5f, 1e-5f);
        EXPECT_NEAR(EaseValue(ease, 0.5f - 1e-6f), EaseValue(ease, 0.5f + 1e-6f), 0.01f);
    }
}

TEST(Ease, OnlyBackAndElasticLeaveTheUnitRange) {
    for (Ease ease : AllEases()) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        float low = 0.0f;
        float high = 0.0f;
        for (int i = 1; i < 1000; ++i) {
            const float v = EaseValue(ease, static_cast<float>(i) / 1000.0f);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (Overshoots(ease)) {
            // One side is enough, because a curve may leave the range at just one end: InBack dips
            // to about -0.088 at 0.5, while OutBack rises to about 1.088.
            EXPECT_TRUE(low < -0.01f || high > 1.01f) << low << " .. " << high;
        } else {
            EXPECT_GE(low, 0.0f);
            EXPECT_LE(high, 1.0f);
        }
    }
}

struct Midpoint {
    const char* name;
    float t;
    float expected;
};

// Values worked out by hand from the curves' formulas.
constexpr Midpoint MIDPOINTS[] = {
    {"Linear", 0.3f, 0.3f},          {"InSine", 0.5f, 0.2928932f},
    {"OutSine", 0.5f, 0.7071068f},   {"InQuad", 0.5f, 0.25f},
    {"OutQuad", 0.5f, 0.75f},        {"InOutQuad", 0.25f, 0.125f},
    {"InOutQuad", 0.75f, 0.875f},    {"InCubic", 0.5f, 0.125f},
    {"OutCubic", 0.5f, 0.875f},      {"InOutCubic", 0.25f, 0.0625f},
    {"InQuart", 0.5f, 0.0625f},      {"OutQuart", 0.5f, 0.9375f},
    {"InQuint", 0.5f, 0.03125f},     {"OutQuint", 0.5f, 0.96875f},
    {"InExpo", 0.5f, 0.03125f},      {"OutExpo", 0.5f, 0.96875f},
    {"InCirc", 0.5f, 0.1339746f},    {"OutCirc", 0.5f, 0.8660254f},
    {"InBack", 0.5f, -0.0876975f},   {"OutBack", 0.5f, 1.0876975f},
    {"InElastic", 0.5f, -0.015625f}, {"OutElastic", 0.5f, 1.015625f},
    {"OutBounce", 0.5f, 0.765625f},  {"InBounce", 0.5f, 0.234375f},
    {"OutBounce", 0.9f, 0.988125f},
};

TEST(Ease, KnownValuesByName) {
    for (const Midpoint& m : MIDPOINTS) {
        SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(m.t));
        const auto ease = ParseEase(m.name);
        // Has to be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(ease.has_value());
        EXPECT_NEAR(EaseValue(*ease, m.t), m.expected, 1e-5f);
    }
}

TEST(Ease, NamesRoundTripAndAreDistinct) {
    std::set<std::string_view> names;
    for (Ease ease : AllEases()) {
        const std::string_view name = EaseName(ease);
        EXPECT_FALSE(name.empty());
        // The set keeps the views beyond the iteration, so EaseName must return text that outlives
        // the call.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(ParseEase(name), ease) << name;
    }
    // Pins the size of the enum range; a new curve inside it needs this number raised.
    EXPECT_EQ(names.size(), 31u);
}

TEST(Ease, UnknownNamesParseToNothing) {
    // Covers empty text, wrong case, a trailing space, a family without its direction and a
    // doubled direction: matching is exact.
    for (std::string_view name : {"", "outquad", "OutQuad ", "Quad", "InOutInQuad", "Bogus"}) {
        EXPECT_FALSE(ParseEase(name).has_value()) << '"' << name << '"';
    }
}

class EaseOnTween : public testutil::TweenFixture {};

TEST_F(EaseOnTween, DefaultIsOutQuadAndAnUnknownNameKeepsTheCurrentEase) {
    float value = 0.0f;
    auto tween =
        platform::Tween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    EXPECT_EQ(tween->GetEase(), Ease::OutQuad);
    Frame(0.5f);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75.
    EXPECT_NEAR(value, 0.75f, 1e-6f);

    tween->SetEase("InCubic");
    EXPECT_EQ(tween->GetEase(), Ease::InCubic);
    tween->SetEase("NoSuchCurve");
    EXPECT_EQ(tween->GetEase(), Ease::InCubic);
    // Elapsed time is now 0.75 of the duration. The new curve applies to the whole run from the
    // start value 0, giving 0.75 cubed = 0.421875, and does not continue from the 0.75 already
    // reached.
    Frame(0.25f);
    EXPECT_NEAR(value, 0.421875f, 1e-6f);  // InCubic at 0.75
}

}  // namespace

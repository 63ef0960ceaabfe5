/*
 * Checks the position shake by running it on a recorded position and inspecting the path it
 * leaves. Shake builds the tween with a getter that reads the fixture's position and a setter that
 * stores each new value and appends it to path. ShakeWithSeed resets and seeds the tween manager
 * first, so that a run can be repeated, then plays the shake to its end and returns the path. The
 * tests compare those paths with origin, which is the fixture's own record of where the shake
 * should rest and has to be kept in step with position.
 */
#include "platform/tween/PositionShake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenFixture.h"
#include "platform/tween/TweenManager.h"

namespace {

using platform::Ease;
using platform::Tween;
using platform::TweenManager;
using platform::TweenPtr;
using platform::Vec3;

// A power of two, so sums of frames are exact in binary: 16 frames are precisely 0.25 s.
constexpr float FRAME = 1.0f / 64.0f;

// The defaults let a test name just the settings it cares about. The negative y strength is
// deliberate input: the range checks compare magnitudes, so its sign must not matter.
struct ShakeArgs {
    float duration = 1.0f;
    Vec3 strength{5.0f, -5.0f, 0.0f};
    int vibrato = 10;
    float randomness = 90.0f;
    bool snapping = false;
    bool fadeOut = true;
    Ease ease = Ease::Linear;
};

// A shaken position, every value it was given recorded.
class PositionShakeTest : public testutil::TweenFixture {
  protected:
    TweenPtr Shake(const ShakeArgs& args) {
        // Both callbacks capture the fixture, so the tween must not be advanced after the fixture
        // is gone.
        return Tween::ShakePosition([this] { return position; },
                                    [this](Vec3 p) {
                                        position = p;
                                        path.push_back(p);
                                    },
                                    args.duration, args.strength, args.vibrato, args.randomness,
                                    args.snapping, args.fadeOut)
            ->SetEase(args.ease);
    }
    // Runs frames until the shake is over (and one more).
    void RunOut(const TweenPtr& shake) {
        // The cap of 10000 frames, about 156 s of tween time, makes a shake that never ends fail a
        // test instead of hanging it.
        for (int i = 0; i < 10000 && shake->IsActive(); ++i) Frame(FRAME);
        // A value wrongly set after the end would land in path here and show up as its last entry.
        Frame(FRAME);
    }
    std::vector<Vec3> ShakeWithSeed(std::uint32_t seed, const ShakeArgs& args) {
        TweenManager::ResetRunState();
        TweenManager::SetRandomSeed(seed);
        path.clear();
        // Has to come before Shake, because the shake takes its origin from position.
        position = origin;
        RunOut(Shake(args));
        // Returned as a copy, so a later run that clears path leaves earlier results intact for
        // comparison.
        return path;
    }

    Vec3 origin{100.0f, 200.0f, 0.0f};
    // Initialised from origin, which therefore must stay declared above it.
    Vec3 position = origin;
    std::vector<Vec3> path;
};

TEST_F(PositionShakeTest, IsDeterministicForASeed) {
    const ShakeArgs args;
    const auto first = ShakeWithSeed(7, args);
    EXPECT_EQ(ShakeWithSeed(7, args), first);
    // Guards against a shake that ignores the seed, which would pass the equality check above.
    EXPECT_NE(ShakeWithSeed(8, args), first);
}

TEST_F(PositionShakeTest, StaysWithinItsStrengthMovesAndReturnsToTheOrigin) {
    struct Case {
        const char* name;
        ShakeArgs args;
    };
    const Case cases[] = {
        {"flat, fading", {1.0f, {5.0f, -5.0f, 0.0f}, 10, 90.0f, false, true, Ease::Linear}},
        {"uneven axes", {2.0f, {3.0f, 12.0f, 0.0f}, 10, 45.0f, false, false, Ease::OutQuart}},
        {"with depth", {0.5f, {2.0f, 2.0f, 4.0f}, 20, 180.0f, false, false, Ease::Linear}},
        {"overshooting ease", {1.0f, {6.0f, 6.0f, 0.0f}, 8, 90.0f, false, false, Ease::OutBack}},
        {"one excursion", {0.1f, {6.0f, 6.0f, 0.0f}, 1, 90.0f, false, false, Ease::Linear}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const auto values = ShakeWithSeed(seed, c.args);
            ASSERT_FALSE(values.empty());
            Vec3 reach{};
            for (const Vec3& p : values) {
                const Vec3 offset = p - origin;
                // The tolerance absorbs float rounding: near 200 neighbouring floats are about
                // 1.5e-5 apart, so subtracting the origin cannot be exact. The bound holds for the
                // OutBack case too, where the ease itself passes 1.
                EXPECT_LE(std::abs(offset.x), std::abs(c.args.strength.x) + 1e-4f);
                EXPECT_LE(std::abs(offset.y), std::abs(c.args.strength.y) + 1e-4f);
                EXPECT_LE(std::abs(offset.z), std::abs(c.args.strength.z) + 1e-4f);
                reach = {std::max(reach.x, std::abs(offset.x)),
                         std::max(reach.y, std::abs(offset.y)),
                         std::max(reach.z, std::abs(offset.z))};
            }
            // Keeps the range checks from passing on a shake that barely moves: strengths 5 and -5
            // ask for a combined reach above 0.2 * 10 = 2.
            EXPECT_GT(reach.x + reach.y,
                      0.2f * (std::abs(c.args.strength.x) + std::abs(c.args.strength.y)));
            if (c.args.strength.z != 0.0f) {
                EXPECT_GT(reach.z, 0.0f);
            }
            EXPECT_EQ(values.back(), origin);
        }
    }
}

TEST_F(PositionShakeTest, ReadsItsOriginWhenItStarts) {
    auto shake = Shake({})->SetDelay(0.5f);
    Frame(0.25f);
    EXPECT_TRUE(path.empty());
    // Moves the object during the delay, after the tween was created. An origin read at creation
    // would pull the shake back to 100, 200.
    origin = position = {-3.0f, 4.0f, 1.0f};
    RunOut(shake);
    for (const Vec3& p : path) {
        EXPECT_LE(std::abs(p.x - origin.x), 5.0f + 1e-4f);
        EXPECT_LE(std::abs(p.y - origin.y), 5.0f + 1e-4f);
    }
    EXPECT_EQ(position, origin);
}

TEST_F(PositionShakeTest, KillWithCompleteGoesBackToTheOrigin) {
    auto shake = Shake({});
    // 10 frames are 0.15625 s of a 1 s shake, so it is killed well before its natural end.
    Frames(10, FRAME);
    EXPECT_NE(position, origin);
    // No frame follows, so the return to the origin has to happen inside Kill itself.
    shake->Kill(true);
    EXPECT_EQ(position, origin);
}

TEST_F(PositionShakeTest, SnappingSetsWholeUnitsEvenFromAFractionalOrigin) {
    ShakeArgs args;
    args.snapping = true;
    args.strength = {4.0f, 4.0f, 3.0f};
    origin = {10.4f, -7.6f, 0.5f};
    const auto values = ShakeWithSeed(5, args);
    ASSERT_GT(values.size(), 2u);
    int moved = 0;
    // Leaves out the last value, which is the fractional origin and is checked on its own below.
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const Vec3& p = values[i];
        if (p == origin) continue;  // the resting point at either end
        ++moved;
        // The position itself must be whole, not just the offset: 10.4 plus a whole offset would
        // still end in .4.
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_EQ(p.z, std::round(p.z));
    }
    // Makes sure the loop did not skip nearly everything as resting points.
    EXPECT_GT(moved, 10);
    EXPECT_EQ(values.back(), origin);
}

// The largest distance from the origin over the part of the shake from `from`
// to `to` (fractions of its frames).
float Reach(const std::vector<Vec3>& values, Vec3 origin, float from, float to) {
    float reach = 0.0f;
    const auto n = static_cast<float>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The fraction is taken from the index and stays below 1, so a window ending at 1.0
        // includes the last value. With 128 values, 0.9 to 1.0 covers indices 116 to 127.
        const float at = static_cast<float>(i) / n;
        if (at >= from && at < to) reach = std::max(reach, (values[i] - origin).Length());
    }
    return reach;
}

TEST_F(PositionShakeTest, FadeOutShrinksTheShakeTowardsItsEnd) {
    ShakeArgs args;
    args.duration = 2.0f;
    args.strength = {10.0f, 10.0f, 0.0f};
    for (std::uint32_t seed : {11u, 12u}) {
        args.fadeOut = true;
        const auto faded = ShakeWithSeed(seed, args);
        args.fadeOut = false;
        const auto steady = ShakeWithSeed(seed, args);
        // The largest possible offset is the diagonal of the two strengths, 10 * sqrt(2), and with
        // a tenth of the shake left at most a tenth of it may remain, about 1.41.
        EXPECT_LT(Reach(faded, origin, 0.9f, 1.0f), 0.1f * 10.0f * std::sqrt(2.0f) + 1e-3f);
        EXPECT_GT(Reach(faded, origin, 0.0f, 0.2f), 5.0f);
        // The window stops at 0.95 because a steady shake also returns to the origin at its end.
        EXPECT_GT(Reach(steady, origin, 0.8f, 0.95f), 5.0f);
    }
}

TEST_F(PositionShakeTest, WithoutRandomnessEveryShakeReversesTheLastOne) {
    // 10 shakes over 1 s: with a linear ease the waypoints fall on tenths.
    auto offsetsAtWaypoints = [this](float randomness) {
        TweenManager::ResetRunState();
        TweenManager::SetRandomSeed(3);
        position = origin;
        ShakeArgs args;
        args.randomness = randomness;
        args.fadeOut = false;
        args.strength = {5.0f, 5.0f, 0.0f};
        Shake(args);
        std::vector<Vec3> offsets;
        // Stops at the ninth waypoint: the tenth is the end of the shake, back at the origin, and
        // its zero offset would make turn divide by zero.
        for (int k = 1; k < 10; ++k) {
            Frame(0.1f);
            offsets.push_back(position - origin);
        }
        return offsets;
    };
    auto turn = [](Vec3 u, Vec3 v) {
        // The cross product over both lengths is the sine of the angle between the offsets. It is
        // 0 for the same and for the opposite direction alike: (3, 4) and (-3, -4) give 0.
        return std::abs(u.x * v.y - u.y * v.x) / (u.Length() * v.Length());
    };

    const auto straight = offsetsAtWaypoints(0.0f);
    for (std::size_t k = 1; k < straight.size(); ++k) {
        EXPECT_LT(turn(straight[k - 1], straight[k]), 1e-3f) << "shake " << k;
        // The negative dot product tells a reversal from a repeat, which turn cannot.
        EXPECT_LT(straight[k - 1].x * straight[k].x + straight[k - 1].y * straight[k].y, 0.0f);
    }
    const auto random = offsetsAtWaypoints(90.0f);
    float largest = 0.0f;
    for (std::size_t k = 1; k < random.size(); ++k) {
        largest = std::max(largest, turn(random[k - 1], random[k]));
    }
    // One clearly bent turn is enough, as random angles may by chance leave some pairs nearly
    // straight.
    EXPECT_GT(largest, 0.1f);
}

TEST_F(PositionShakeTest, EachRestartLoopDrawsANewPath) {
    ShakeArgs args;
    args.duration = 0.5f;
    auto shake = Shake(args)->SetLoops(2);
    Frames(16, FRAME);  // a quarter of a second: halfway through the first loop
    const Vec3 first = position;
    // 32 frames are exactly one loop of 0.5 s, so this is the same point of the second loop. A
    // replayed path would give the same position again.
    Frames(32, FRAME);
    EXPECT_NE(position, first);
    RunOut(shake);
    EXPECT_EQ(position, origin);
}

}  // namespace

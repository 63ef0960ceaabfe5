/*
 * Checks a resampler that takes input through Push, holds it in a bounded buffer and delivers
 * frames through Pull at a speed chosen on each call. The signal tests send a sine through
 * `Resample` and judge the output by a least-squares fit or by its level. The others look at how
 * much Push accepts, how much Pull can deliver, Reset and allocation. Measurements start some
 * frames in, because the filter has no earlier input to work with at the start.
 */
#include "platform/audio/dsp/StreamResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/PrintedName.h"

namespace {

using platform::StreamResampler;

// Pushes a sine of `cycles` per input frame in pieces and pulls everything
// at `speed`; returns channel 0 of the output (channel 1 carries the negated
// signal and is checked to stay its mirror).
std::vector<float> Resample(double cycles, double speed, int inputFrames) {
    StreamResampler resampler(2, 4096);
    std::vector<float> in0(512), in1(512), out0(4096), out1(4096), result;
    const float* in[2] = {in0.data(), in1.data()};
    float* out[2] = {out0.data(), out1.data()};
    for (int start = 0; start < inputFrames; start += 512) {
        for (int i = 0; i < 512; ++i) {
            in0[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * cycles * (start + i)));
            in1[i] = -in0[i];
        }
        EXPECT_EQ(resampler.Push(in, 512), 512);
        int n;
        // Emptying the resampler after each piece leaves room for the next, which is why Push must
        // take all 512 frames. The last input frames stay inside, waiting for their lookahead.
        while ((n = resampler.Pull(out, 4096, speed)) > 0) {
            for (int i = 0; i < n; ++i) {
                // Exact equality needs both channels to go through the same arithmetic at the same
                // positions.
                EXPECT_EQ(out1[i], -out0[i]);
                result.push_back(out0[i]);
            }
        }
    }
    return result;
}

// Residual after the best-fitting sine at `cycles` per frame, relative to
// the signal, in dB (more negative is cleaner), and the fitted amplitude.
std::pair<double, double> FitSine(const std::vector<float>& x, int from, double cycles) {
    double cc = 0, ss = 0, c2 = 0, s2 = 0, cs = 0, total = 0;
    for (size_t i = from; i < x.size(); ++i) {
        const double phase = 2.0 * M_PI * cycles * static_cast<double>(i);
        double c = std::cos(phase), s = std::sin(phase);
        cc += x[i] * c, ss += x[i] * s, c2 += c * c, s2 += s * s, cs += c * s;
        total += x[i] * x[i];
    }
    // Solves a * c2 + b * cs = cc and a * cs + b * s2 = ss. The determinant vanishes when `cycles`
    // is a multiple of 0.5, where the sine is zero at each frame; the callers stay at about 0.3 or
    // below.
    double det = c2 * s2 - cs * cs;
    double a = (cc * s2 - ss * cs) / det, b = (ss * c2 - cc * cs) / det;
    double residual = 0;
    for (size_t i = from; i < x.size(); ++i) {
        const double phase = 2.0 * M_PI * cycles * static_cast<double>(i);
        double e = x[i] - a * std::cos(phase) - b * std::sin(phase);
        residual += e * e;
    }
    // The ratio is one of energies, hence 10 and not 20 times the logarithm. The hypotenuse gives
    // the amplitude whatever the phase.
    return {10.0 * std::log10(residual / total), std::hypot(a, b)};
}

double Rms(const std::vector<float>& x, int from) {
    double sum = 0;
    for (size_t i = from; i < x.size(); ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

struct SpeedCase {
    double speed;
    double cycles;  // per input frame
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpeedCase.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "x" << c.speed << ", " << c.cycles << " cycles a frame";
}

class StreamResamplerSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(StreamResamplerSpeed, SineInThePassbandComesOutCleanAtSpeedTimesItsFrequency) {
    SpeedCase c = GetParam();
    std::vector<float> out = Resample(c.cycles, c.speed, 40960);
    EXPECT_NEAR(static_cast<double>(out.size()), 40960 / c.speed, 40.0);
    // An output frame advances `speed` input frames, so 0.2 cycles at speed 1.5 become 0.3 cycles
    // per output frame.
    auto [residualDb, amplitude] = FitSine(out, 200, c.cycles * c.speed);
    EXPECT_LT(residualDb, -50.0);
    EXPECT_NEAR(amplitude, 0.5, 0.5 * 0.06);  // within half a decibel
}

INSTANTIATE_TEST_SUITE_P(Speeds, StreamResamplerSpeed,
                         ::testing::Values(SpeedCase{0.5, 0.3}, SpeedCase{0.75, 0.01},
                                           SpeedCase{1.0, 0.3}, SpeedCase{1.0884354, 0.2},
                                           SpeedCase{1.5, 0.2}, SpeedCase{2.0, 0.15},
                                           SpeedCase{3.7, 0.08}, SpeedCase{4.0, 0.075}),
                         testutil::PrintedName());

// The output's Nyquist limit is 0.5 / speed cycles per input frame, 0.25 at speed 2. Without
// filtering, a tone at 0.3 would land on 0.6 cycles per output frame and fold back to 0.4.
TEST(StreamResampler, ToneAboveTheOutputsNyquistIsFilteredNotFoldedBack) {
    struct Case {
        double speed, cycles;
    } cases[] = {{1.3, 0.42}, {2.0, 0.3}, {2.0, 0.45}, {4.0, 0.14}, {4.0, 0.4}};
    for (const Case& c : cases) {
        std::vector<float> out = Resample(c.cycles, c.speed, 40960);
        ASSERT_GT(out.size(), 1000u);
        EXPECT_LT(Rms(out, 200), 0.5 / std::sqrt(2.0) * 0.01)  // 40 dB down
            << "speed " << c.speed << ", " << c.cycles << " cycles per frame";
    }
}

TEST(StreamResampler, PullsOnlyWhatThePushedInputCovers) {
    StreamResampler resampler(1, 1000);
    std::vector<float> in(1000, 0.25f), out(4000);
    const float* inPtr = in.data();
    float* outPtr = out.data();
    EXPECT_EQ(resampler.Pull(&outPtr, 4000, 1.0), 0);
    ASSERT_EQ(resampler.Push(&inPtr, 200), 200);
    // Output frame n needs input up to n * speed + Lookahead.
    int n = resampler.Pull(&outPtr, 4000, 2.0);
    // The newest input frame is 199, so the last n satisfies 2n + lookahead <= 199, and one is
    // added because n counts from 0. With a lookahead of 20, for example, n would reach 89 and 90
    // frames would come out.
    EXPECT_EQ(n, (200 - StreamResampler::Lookahead(2.0) - 1) / 2 + 1);
    EXPECT_DOUBLE_EQ(resampler.Position(), 2.0 * n);
    EXPECT_EQ(resampler.Pull(&outPtr, 4000, 2.0), 0);
    ASSERT_EQ(resampler.Push(&inPtr, 100), 100);
    EXPECT_GT(resampler.Pull(&outPtr, 4000, 0.5), 0);
    // A constant passes unchanged once the filter is past the start.
    EXPECT_NEAR(out[20], 0.25f, 1e-4f);

    resampler.Reset();
    EXPECT_EQ(resampler.Position(), 0.0);
    EXPECT_EQ(resampler.Pull(&outPtr, 4000, 1.0), 0);
}

TEST(StreamResampler, PushStopsAtCapacityInsteadOfOverwritingUnreadInput) {
    StreamResampler resampler(1, 1000);
    std::vector<float> ramp(20000);
    // The value of a sample tells its position: input replaced by samples from 1000 frames later
    // would be off by 0.1, far beyond the tolerance.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) * 1e-4f;
    const float* in = ramp.data();
    int accepted = resampler.Push(&in, 20000);
    // The capacity passed in is a minimum: the resampler may hold more, but not everything offered
    // here.
    EXPECT_GE(accepted, 1000);
    EXPECT_LT(accepted, 20000);
    EXPECT_EQ(resampler.Push(&in, 10), 0);  // full
    std::vector<float> out(accepted);
    float* outPtr = out.data();
    int n = resampler.Pull(&outPtr, accepted, 1.0);
    ASSERT_GT(n, 100);
    for (int i = 50; i < n; ++i) ASSERT_NEAR(out[i], ramp[i], 1e-4f) << i;  // not overwritten
    in = ramp.data() + accepted;
    EXPECT_GT(resampler.Push(&in, 500), 0);  // room again once read
}

TEST(StreamResampler, PushAndPullDoNotAllocate) {
    StreamResampler resampler(2, 4096);
    std::vector<float> a(256, 0.1f), b(256, 0.2f), outA(1024), outB(1024);
    const float* in[2] = {a.data(), b.data()};
    float* out[2] = {outA.data(), outB.data()};
    testutil::AllocationCounter allocations;
    for (int i = 0; i < 2000; ++i) {
        resampler.Push(in, 256);
        // Runs through speeds 0.5 to 4.0. At 0.5, 256 frames in make about 512 out, so one Pull of
        // 1024 keeps up.
        resampler.Pull(out, 1024, 0.5 + (i % 36) * 0.1);
    }
    resampler.Reset();
    EXPECT_EQ(allocations.Count(), 0);
}

}  // namespace

/*
 * Feeds sines, noise and silence through the pitch shifter in stereo blocks and judges the output
 * by exact equality, frequency, onset delay, continuity and allocation count. RunShifter writes a
 * mono signal to both channels, lets Process change the buffer in place and collects the left
 * channel, which the measuring helpers then read by frame index. A shifter keeps its state between
 * calls, so a second run on the same one goes on from where the first left it. The ratio is set
 * separately from the audio, in the last test from another thread while blocks are being
 * processed.
 */
#include "platform/audio/dsp/PitchShifter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/AudioAnalysis.h"
#include "support/PrintedName.h"
#include "support/Wait.h"

namespace {

using platform::PitchShifter;

constexpr int RATE = 44100;
constexpr int BLOCK = 256;

// Runs `seconds` of a mono signal through the shifter in stereo blocks and
// returns the left channel.
template <typename Signal>
std::vector<float> RunShifter(PitchShifter& shifter, double seconds, Signal signal,
                              int block = BLOCK) {
    int total = static_cast<int>(seconds * RATE);
    std::vector<float> out;
    out.reserve(total);
    std::vector<float> buffer(block * 2);
    for (int start = 0; start < total; start += block) {
        // The last block may be shorter: two seconds are 88200 frames, or 344 blocks of 256 and
        // one of 136.
        int n = std::min(block, total - start);
        // The signal gets its frame number counted from the start of this run, so a sine is
        // continuous across blocks but starts again at 0 with the next run.
        for (int i = 0; i < n; ++i) buffer[2 * i] = buffer[2 * i + 1] = signal(start + i);
        shifter.Process(buffer.data(), n);
        for (int i = 0; i < n; ++i) out.push_back(buffer[2 * i]);
    }
    return out;
}

float Sine(int frame, double hz) {
    return static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * frame / RATE));
}

// Frequency from upward zero crossings over [from, to).
double MeasuredFrequency(const std::vector<float>& x, int from, int to) {
    return testutil::ZeroCrossingHz(x, RATE, from, to);
}

// Returns -1 when nothing exceeds the threshold, so callers must check the result before using it
// as a frame.
int FirstAbove(const std::vector<float>& x, float threshold, int from = 0) {
    for (int i = from; i < static_cast<int>(x.size()); ++i) {
        if (std::fabs(x[i]) > threshold) return i;
    }
    return -1;
}

TEST(PitchShifter, RatioOneLeavesNoiseBitExactIncludingAfterAnExcursion) {
    PitchShifter shifter;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    auto checkBitExact = [&](const char* when) {
        for (int block = 0; block < 50; ++block) {
            std::vector<float> buffer(BLOCK * 2);
            // Noise from a fixed seed has no pattern to hide behind: a delay of even one frame or
            // a slight change of gain would show.
            for (float& v : buffer) v = noise(rng);
            std::vector<float> copy = buffer;
            shifter.Process(buffer.data(), BLOCK);
            ASSERT_EQ(buffer, copy) << when << ", block " << block;
        }
        EXPECT_EQ(shifter.LatencyFrames(), 0) << when;
    };
    checkBitExact("fresh");

    shifter.SetRatio(1.5f);
    RunShifter(shifter, 0.5, [](int i) { return Sine(i, 300); });
    // Shows that the shifter had really left its pass-through state; otherwise the second
    // exactness check would only repeat the first.
    EXPECT_GT(shifter.LatencyFrames(), 0);
    shifter.SetRatio(1.0f);
    RunShifter(shifter, 0.1, [](int i) { return Sine(i, 300); });  // the crossfade back settles
    checkBitExact("after shifting");
}

struct RatioCase {
    float ratio;
    double inHz;
};

void PrintTo(const RatioCase& c, std::ostream* os) {
    *os << "x" << c.ratio << " at " << c.inHz << " Hz";
}

class PitchShifterRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(PitchShifterRatio, SineComesOutAtRatioTimesItsFrequency) {
    RatioCase c = GetParam();
    PitchShifter shifter;
    shifter.SetRatio(c.ratio);
    std::vector<float> out = RunShifter(shifter, 2.0, [&](int i) { return Sine(i, c.inHz); });
    // The first half second is left out while the shifter fills up, which leaves 1.5 s to measure.
    double hz = MeasuredFrequency(out, RATE / 2, 2 * RATE);
    // The margin is 2 % of the target, so 440 Hz at ratio 2 must land within 17.6 Hz of 880.
    EXPECT_NEAR(hz, c.inHz * c.ratio, 0.02 * c.inHz * c.ratio);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PitchShifterRatio,
                         ::testing::Values(RatioCase{2.0f, 440.0}, RatioCase{1.5f, 440.0},
                                           RatioCase{1.0884354f, 440.0}, RatioCase{0.75f, 440.0},
                                           RatioCase{0.5f, 440.0}, RatioCase{4.0f, 220.0},
                                           RatioCase{3.0f, 2000.0}),
                         testutil::PrintedName());

// Delays are counted in frames at 44.1 kHz, where 1323 frames make 30 ms.
struct DelayCase {
    float ratio;
    int maxFrames;  // bound on the added delay
};

void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << "x" << c.ratio << " within " << c.maxFrames << " frames";
}

class PitchShifterDelay : public ::testing::TestWithParam<DelayCase> {};

// The onset of a tone after silence shows where the shifted output starts;
// the reported figure must match it and stay within the bound.
TEST_P(PitchShifterDelay, OnsetDelayIsReportedAndWithinBound) {
    DelayCase c = GetParam();
    // Block sizes from far below to far above the usual 256, some of them not powers of two,
    // because the delay must not depend on how the caller cuts the audio.
    for (int block : {32, 64, 256, 441, 735, 2048}) {
        PitchShifter shifter;
        shifter.SetRatio(c.ratio);
        constexpr int ONSET = RATE / 2;  // silence first, so the shifter is settled
        std::vector<float> out = RunShifter(
            shifter, 1.0, [](int i) { return i >= ONSET ? Sine(i, 440) : 0.0f; }, block);
        // The threshold is a tenth of the sine's amplitude. If no sound is found the result is -1,
        // which fails the next check.
        int heard = FirstAbove(out, 0.05f, 1);
        ASSERT_GT(heard, ONSET) << "block " << block;
        // With the onset at frame 22050, sound first heard at frame 22880 would be a delay of 830
        // frames.
        int delay = heard - ONSET;
        EXPECT_LE(delay, c.maxFrames) << "block " << block;
        // The reported figure is the alignment delay; an onset shows a little
        // earlier because the analysis window smears it.
        EXPECT_NEAR(delay, shifter.LatencyFrames(), 256) << "block " << block;
        EXPECT_LE(shifter.LatencyFrames(), c.maxFrames) << "block " << block;
    }
}

// At most 30 ms from a fourth down to two octaves up; the tighter bounds
// sit a little above what the shifter reaches, so a slip shows.
INSTANTIATE_TEST_SUITE_P(Ratios, PitchShifterDelay,
                         ::testing::Values(DelayCase{0.5f, 1850}, DelayCase{0.75f, 1323},
                                           DelayCase{0.9f, 1180}, DelayCase{1.0884354f, 1080},
                                           DelayCase{1.5f, 900}, DelayCase{2.0f, 830},
                                           DelayCase{3.0f, 720}, DelayCase{4.0f, 660}),
                         testutil::PrintedName());

TEST(PitchShifter, OutputStaysContinuousAndFiniteWhileTheRatioMoves) {
    PitchShifter shifter;
    shifter.SetRatio(2.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> ratio(0.4f, 4.5f);  // out of range ends too
    int total = 4 * RATE;
    std::vector<float> out;
    std::vector<float> buffer(BLOCK * 2);
    for (int start = 0; start < total; start += BLOCK) {
        // After the first second the ratio jumps every 8 blocks, about every 46 ms, so changes
        // keep arriving while the shifter is at work.
        if (start > RATE && start % (BLOCK * 8) == 0) shifter.SetRatio(ratio(rng));
        for (int i = 0; i < BLOCK; ++i) buffer[2 * i] = buffer[2 * i + 1] = Sine(start + i, 330);
        shifter.Process(buffer.data(), BLOCK);
        for (float v : buffer) ASSERT_TRUE(std::isfinite(v)) << "frame " << start;
        for (int i = 0; i < BLOCK; ++i) out.push_back(buffer[2 * i]);
    }
    // After the first 0.2 s nothing drops out: no run of near-silence longer
    // than a fraction of the sine's period.
    int run = 0, longest = 0;
    for (int i = RATE / 5; i < total; ++i) {
        // Even at half pitch, 165 Hz, the sine moves by about 0.012 per frame near zero, so an
        // ordinary crossing stays under this threshold for only a frame or so. A run of 16 is a
        // real gap.
        run = std::fabs(out[i]) < 1e-3f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 16);
    float peak = 0.0f;
    // The input peaks at 0.5, so the limit of 2.0 allows some overshoot at the jumps but catches
    // output that builds up.
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 2.0f);
}

TEST(PitchShifter, SetRatioClampsAndIgnoresNonFinite) {
    PitchShifter shifter;
    shifter.SetRatio(10.0f);
    EXPECT_EQ(shifter.Ratio(), 4.0f);
    shifter.SetRatio(0.1f);
    EXPECT_EQ(shifter.Ratio(), 0.5f);
    // The ratio stands at 0.5 when these arrive. Infinity must be ignored too, not clamped to the
    // upper limit of 4.
    shifter.SetRatio(NAN);
    shifter.SetRatio(INFINITY);
    EXPECT_EQ(shifter.Ratio(), 0.5f);
}

TEST(PitchShifter, NonFiniteInputDoesNotSilenceTheShifterForGood) {
    PitchShifter shifter;
    shifter.SetRatio(2.0f);
    // A single bad frame, half a second in. Bad output is tolerated for the next half second; from
    // one second on it must be finite and at the right pitch again.
    int poisoned = RATE / 2;
    std::vector<float> out =
        RunShifter(shifter, 2.0, [&](int i) { return i == poisoned ? NAN : Sine(i, 440); });
    for (int i = RATE; i < 2 * RATE; ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
    EXPECT_NEAR(MeasuredFrequency(out, RATE, 2 * RATE), 880.0, 17.6);
}

TEST(PitchShifter, ProcessDoesNotAllocate) {
    PitchShifter shifter;
    std::vector<float> buffer(BLOCK * 2);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ratio(0.5f, 4.0f);
    int frame = 0;
    auto block = [&] {
        for (int i = 0; i < BLOCK; ++i, ++frame)
            buffer[2 * i] = buffer[2 * i + 1] = Sine(frame, 440);
        shifter.Process(buffer.data(), BLOCK);
    };
    // Created after the shifter and the buffer, so their own allocations are not counted. It is
    // never reset, so each check below covers everything since this point, including the SetRatio
    // calls.
    testutil::AllocationCounter allocations;
    shifter.SetRatio(2.0f);
    for (int i = 0; i < 2000; ++i) block();
    EXPECT_EQ(allocations.Count(), 0) << "at ratio 2";
    for (int i = 0; i < 2000; ++i) {
        shifter.SetRatio(ratio(rng));
        block();
    }
    EXPECT_EQ(allocations.Count(), 0) << "while the ratio changes";
    for (int i = 0; i < 200; ++i) {
        // Switches every 20 blocks, about 116 ms, which gives five rounds into bypass and out of
        // it.
        shifter.SetRatio(i % 40 < 20 ? 1.0f : 0.75f);  // in and out of bypass
        block();
    }
    EXPECT_EQ(allocations.Count(), 0) << "entering and leaving bypass";
}

}  // namespace

namespace {

TEST(PitchShifterThreaded, RatioMayBeSetFromAnotherThread) {
    platform::PitchShifter shifter;
    std::atomic<int> changes{0};
    // Declared after the shifter and the counter it uses, so at the end of the test the thread is
    // stopped and joined before they are destroyed.
    std::jthread control([&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            // Every third step asks for exactly 1 and so for bypass; the others go from 0.51 up to
            // 3.49, all within the range the shifter accepts.
            shifter.SetRatio(i % 3 == 0 ? 1.0f : 0.5f + 0.01f * static_cast<float>(i % 300));
            changes.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<float> buffer(BLOCK * 2);
    bool finite = true;
    const int before = changes.load();
    // Blocks go on until the ratio has changed many times while they ran.
    EXPECT_TRUE(testutil::RaceUntil(
        400,
        [&](int block) {
            // The frame number continues from block to block, so the sine has no jumps of its own.
            for (int i = 0; i < BLOCK; ++i) {
                buffer[2 * i] = buffer[2 * i + 1] = Sine(block * BLOCK + i, 440);
            }
            shifter.Process(buffer.data(), BLOCK);
            for (float v : buffer) finite = finite && std::isfinite(v);
            // The latency is read while the other thread may be changing the ratio, so only its
            // sign can be checked.
            EXPECT_GE(shifter.LatencyFrames(), 0);
        },
        [&] { return changes.load() >= before + 200; }))
        << "the ratio never changed alongside";
    EXPECT_TRUE(finite);
}

}  // namespace

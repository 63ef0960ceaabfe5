/*
 * Drives a stereo reverb with interleaved blocks of 256 frames at 44.1 kHz and checks what comes
 * back. Process works in place, so a test that compares input with output copies the block first.
 * The helpers make repeatable noise, record the reply to an impulse and measure how long that
 * reply takes to fade. The tests then cover the bypass at zero decay, tail length, long silence,
 * smooth changes, clamping, allocation and a decay set from a second thread.
 */
#include "platform/audio/dsp/Reverb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/Wait.h"

namespace {

using platform::Reverb;

constexpr int RATE = 44100;
constexpr int BLOCK = 256;

// The seed fixes the sequence, so a failing run repeats. Each frame takes two samples, so 256
// frames give 512 floats.
std::vector<float> Noise(int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(frames * 2);
    for (float& s : v) s = noise(rng);
    return v;
}

// Left channel of the response to a unit impulse, `seconds` long.
std::vector<float> ImpulseResponse(Reverb& reverb, double seconds) {
    // Whole blocks are processed, so the length is rounded up: 1.3 s is 57330 frames, which takes
    // 224 blocks and returns 57344. A tail the reverb still holds runs into the recording.
    int total = static_cast<int>(seconds * RATE);
    std::vector<float> out;
    std::vector<float> buffer(BLOCK * 2);
    for (int start = 0; start < total; start += BLOCK) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        if (start == 0) buffer[0] = buffer[1] = 1.0f;
        reverb.Process(buffer.data(), BLOCK);
        for (int i = 0; i < BLOCK; ++i) out.push_back(buffer[2 * i]);
    }
    return out;
}

// Seconds until the energy in 10 ms windows stays 60 dB below its peak.
double TimeToFall60dB(const std::vector<float>& x) {
    constexpr int WINDOW = RATE / 100;
    std::vector<double> energy;
    // Entry i of `energy` covers frames (i + 1) * 441 up to (i + 2) * 441. The input needs at
    // least 882 samples, or there is no window to take a peak from.
    for (size_t start = WINDOW; start + WINDOW <= x.size();
         start += WINDOW) {  // skip the dry impulse
        double e = 0.0;
        for (int i = 0; i < WINDOW; ++i) e += double(x[start + i]) * x[start + i];
        energy.push_back(e);
    }
    double peak = *std::max_element(energy.begin(), energy.end());
    size_t last = 0;
    for (size_t i = 0; i < energy.size(); ++i) {
        // Energy is amplitude squared, so 60 dB is a factor of 1e-6. Keeping the last loud window,
        // not the first quiet one, stops a dip in the tail from ending the measurement early.
        if (energy[i] > peak * 1e-6) last = i;
    }
    // This is the end of window `last`: 48 gives 50 * 441 / 44100 = 0.5 s.
    return static_cast<double>((last + 2) * WINDOW) / RATE;
}

TEST(Reverb, DecayZeroIsBitExactAlsoAfterATail) {
    Reverb reverb;
    // The second round repeats the exact comparison after a tail has played and faded, so state
    // left in the reverb would show up there.
    for (int round = 0; round < 2; ++round) {
        for (int block = 0; block < 20; ++block) {
            std::vector<float> buffer = Noise(BLOCK, block + 100 * round);
            std::vector<float> copy = buffer;
            reverb.Process(buffer.data(), BLOCK);
            ASSERT_EQ(buffer, copy) << "round " << round << " block " << block;
        }
        reverb.SetDecay(2.0f);
        bool changed = false;
        for (int block = 0; block < 10; ++block) {  // the first reflection comes after 25 ms
            std::vector<float> wet = Noise(BLOCK, 999 + block);
            std::vector<float> copy = wet;
            reverb.Process(wet.data(), BLOCK);
            changed = changed || wet != copy;
        }
        EXPECT_TRUE(changed);
        reverb.SetDecay(0.0f);
        std::vector<float> last = Noise(BLOCK, 1);
        reverb.Process(last.data(), BLOCK);  // the tail fades out over one block
    }
}

TEST(Reverb, TailLastsAboutAsLongAsTheDecay) {
    struct Case {
        float decay;
        double shortest, longest;
    };
    // The comb lowpass makes the tail a little shorter than the nominal time.
    const Case cases[] = {{0.5f, 0.3, 0.6}, {1.0f, 0.65, 1.15}, {3.0f, 2.0, 3.3}};
    double previous = 0.0;
    for (const Case& c : cases) {
        Reverb reverb;
        reverb.SetDecay(c.decay);
        double t = TimeToFall60dB(ImpulseResponse(reverb, c.decay * 1.6 + 0.5));
        EXPECT_GE(t, c.shortest) << "decay " << c.decay;
        EXPECT_LE(t, c.longest) << "decay " << c.decay;
        // A tail inside its own limits could still barely react to the setting, so each case must
        // also last clearly longer than the one before.
        EXPECT_GT(t, previous * 1.5) << "decay " << c.decay;
        previous = t;
    }
}

TEST(Reverb, LongSilenceLeavesNoNaNOrDenormals) {
    Reverb reverb;
    reverb.SetDecay(20.0f);
    std::vector<float> out = ImpulseResponse(reverb, 60.0);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        ASSERT_NE(std::fpclassify(out[i]), FP_SUBNORMAL) << i;
    }
    reverb.SetDecay(0.3f);
    out = ImpulseResponse(reverb, 30.0);
    // The second half starts at 15 s, fifty times the decay. The reverb still held the 20 s tail
    // when this run began, so that has to die away too.
    for (size_t i = out.size() / 2; i < out.size(); ++i) {
        ASSERT_NE(std::fpclassify(out[i]), FP_SUBNORMAL) << i;
        ASSERT_LT(std::fabs(out[i]), 1e-20f) << i;  // long gone, not ringing on
    }
}

TEST(Reverb, DecayChangesRampWithoutJumps) {
    Reverb reverb;
    reverb.SetDecay(0.5f);
    float largestStep = 0.0f;
    float previous = 0.0f;
    for (int block = 0; block < 400; ++block) {
        if (block % 50 == 0) reverb.SetDecay(block % 100 == 0 ? 6.0f : 0.2f);
        std::vector<float> buffer(BLOCK * 2);
        for (int i = 0; i < BLOCK; ++i) {
            buffer[2 * i] = buffer[2 * i + 1] =
                0.3f * static_cast<float>(std::sin(2 * M_PI * 110.0 * (block * BLOCK + i) / RATE));
        }
        std::vector<float> dry = buffer;
        reverb.Process(buffer.data(), BLOCK);
        for (int i = 0; i < BLOCK; ++i) {
            float wet = buffer[2 * i] - dry[2 * i];
            // `previous` carries over between blocks, so a jump at a block edge counts too. The
            // input's own largest step is about 0.3 * 2 * pi * 110 / 44100 = 0.005, a tenth of the
            // limit.
            largestStep = std::max(largestStep, std::fabs(wet - previous));
            previous = wet;
        }
    }
    EXPECT_LT(largestStep, 0.05f);
}

TEST(Reverb, SetDecaySanitises) {
    Reverb reverb;
    reverb.SetDecay(-1.0f);
    EXPECT_EQ(reverb.Decay(), 0.0f);
    // NaN fails every ordered comparison, so a plain range check can let it through.
    reverb.SetDecay(NAN);
    EXPECT_EQ(reverb.Decay(), 0.0f);
    reverb.SetDecay(100.0f);
    EXPECT_EQ(reverb.Decay(), 20.0f);
}

TEST(Reverb, ProcessDoesNotAllocate) {
    Reverb reverb;
    std::vector<float> buffer = Noise(BLOCK, 5);
    testutil::AllocationCounter allocations;
    for (int i = 0; i < 2000; ++i) {
        // Steps through decays of 0 to 6 s, so switching the reverb off and on is counted as well.
        if (i % 100 == 0) reverb.SetDecay(static_cast<float>(i % 700) / 100.0f);
        reverb.Process(buffer.data(), BLOCK);
    }
    EXPECT_EQ(allocations.Count(), 0);
}

}  // namespace

namespace {

TEST(ReverbThreaded, DecayMayBeSetFromAnotherThread) {
    Reverb reverb;
    std::atomic<int> changes{0};
    // Declared after `reverb` and `changes`, so it is stopped and joined before they are
    // destroyed.
    std::jthread control([&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            reverb.SetDecay(static_cast<float>(i % 50) * 0.1f);
            changes.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::vector<float> buffer = Noise(BLOCK, 8);
    bool finite = true;
    const int before = changes.load();
    // Blocks go on until the decay has changed many times while they ran.
    EXPECT_TRUE(testutil::RaceUntil(
        2000,
        [&](int) {
            reverb.Process(buffer.data(), BLOCK);
            for (float& v : buffer) {
                finite = finite && std::isfinite(v);
                // The same buffer goes back in for the next block; halving it keeps input and tail
                // from building up.
                v *= 0.5f;
            }
        },
        [&] { return changes.load() >= before + 200; }))
        << "the decay never changed alongside";
    EXPECT_TRUE(finite);
}

}  // namespace

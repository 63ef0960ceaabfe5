// The committed instrument clips under assets/samples: every note each
// instrument plays is there (and nothing else), decodes, is 44.1 kHz stereo,
// short, starts at its attack, ends in silence and sits at the common level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <span>
#include <string>

#include "platform/app/Resources.h"
#include "platform/audio/AudioClip.h"

namespace {

using platform::AudioClip;
using platform::Resources;

struct Bank {
    const char* name;
    int lowNote;
    int highNote;
};

void PrintTo(const Bank& bank, std::ostream* out) {
    *out << bank.name;
}

constexpr Bank BANKS[] = {
    {"acoustic", 40, 88},
    {"bass", 28, 67},
    {"electro", 40, 88},
    {"rock", 40, 88},
};

// The level every clip is brought to: RMS of the loudest 50 ms window, both
// channels pooled, in dB of full scale.
constexpr double TARGET_DB = -20.0;
constexpr double TOLERANCE_DB = 3.0;
constexpr double WINDOW_SECONDS = 0.05;
constexpr double MAX_SECONDS = 3.5;
// The onset is the first sample within 40 dB of the clip's peak.
constexpr double ONSET_DB = -40.0;
constexpr double MAX_LEAD_SECONDS = 0.02;
// The last millisecond stays this far under the peak: the clip fades out,
// it does not stop on a sounding sample.
constexpr double END_SECONDS = 0.001;
constexpr double END_DB = -50.0;

double ToDb(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

double PeakOf(std::span<const float> samples) {
    float peak = 0.0F;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

double LoudestWindowDb(std::span<const float> stereo, int rate) {
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    const std::int64_t window = std::min<std::int64_t>(std::llround(WINDOW_SECONDS * rate), frames);
    if (window <= 0) return ToDb(0.0);
    std::vector<double> prefix(static_cast<std::size_t>(frames) + 1, 0.0);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double l = stereo[static_cast<std::size_t>(2 * i)];
        const double r = stereo[static_cast<std::size_t>(2 * i + 1)];
        prefix[static_cast<std::size_t>(i + 1)] =
            prefix[static_cast<std::size_t>(i)] + l * l + r * r;
    }
    double best = 0.0;
    for (std::int64_t start = 0; start + window <= frames; ++start) {
        best = std::max(best, prefix[static_cast<std::size_t>(start + window)] -
                                  prefix[static_cast<std::size_t>(start)]);
    }
    return ToDb(std::sqrt(best / static_cast<double>(2 * window)));
}

double LeadSeconds(std::span<const float> stereo, int rate) {
    const double threshold = PeakOf(stereo) * std::pow(10.0, ONSET_DB / 20.0);
    const auto it = std::find_if(stereo.begin(), stereo.end(),
                                 [&](float s) { return std::fabs(s) >= threshold; });
    return static_cast<double>((it - stereo.begin()) / 2) / rate;
}

class SamplesTest : public ::testing::TestWithParam<Bank> {
  protected:
    void SetUp() override {
        Resources::SetRoot(std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets");
    }
    void TearDown() override { Resources::SetRoot({}); }

    static std::string AssetName(const Bank& bank, int note) {
        return std::string("samples/") + bank.name + "/" + std::to_string(note);
    }
};

// The bank's note range is read from its clip names, so a missing clip is a
// hole in the instrument and a stray one widens its range.
TEST_P(SamplesTest, FolderHoldsExactlyOneClipPerNote) {
    const Bank bank = GetParam();
    const std::filesystem::path dir =
        std::filesystem::path(FRETLINE_SOURCE_DIR) / "assets" / "samples" / bank.name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;

    std::set<std::string> expected;
    for (int note = bank.lowNote; note <= bank.highNote; ++note) {
        expected.insert(std::to_string(note) + ".ogg");
    }
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, expected);
}

TEST_P(SamplesTest, EveryClipDecodesShortStereoAtTheTargetLevel) {
    const Bank bank = GetParam();
    for (int note = bank.lowNote; note <= bank.highNote; ++note) {
        const std::string asset = AssetName(bank, note);
        SCOPED_TRACE(asset);
        const auto clip = AudioClip::FromAsset(asset);
        ASSERT_TRUE(clip->Load());
        EXPECT_EQ(clip->name(), std::to_string(note));
        EXPECT_EQ(clip->frequency(), 44100);
        ASSERT_EQ(clip->channels(), 2);
        EXPECT_GT(clip->length(), 0.2);
        EXPECT_LE(clip->length(), MAX_SECONDS);

        const std::span<const float> samples = clip->samples();
        const double peak = PeakOf(samples);
        EXPECT_LT(ToDb(peak), 0.0) << "clips at full scale";
        EXPECT_LE(LeadSeconds(samples, clip->frequency()), MAX_LEAD_SECONDS);
        EXPECT_NEAR(LoudestWindowDb(samples, clip->frequency()), TARGET_DB, TOLERANCE_DB);

        const auto endCount =
            static_cast<std::size_t>(2 * std::llround(END_SECONDS * clip->frequency()));
        ASSERT_GT(samples.size(), endCount);
        EXPECT_LE(ToDb(PeakOf(samples.last(endCount))) - ToDb(peak), END_DB);
    }
}

INSTANTIATE_TEST_SUITE_P(Instruments, SamplesTest, ::testing::ValuesIn(BANKS),
                         [](const ::testing::TestParamInfo<Bank>& testCase) {
                             return std::string(testCase.param.name);
                         });

}  // namespace

/*
 * Runs whole scripts against a small widget scene, from command-line arguments to exit code, and
 * inspects what they leave behind: messages, a screenshot and a WAV file. Exit code 0 means the
 * script went through, 1 that a step failed while running, and 2 that the run could not start.
 * `RunScript` takes the common path and keeps the printed text for the assertions; the test of
 * unusable paths builds its own arguments. Engine state is reset around each test.
 */
#include "platform/backend/headless/HeadlessRunner.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "WidgetScene.h"
#include "platform/app/TempDir.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/render/Bitmap.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class HeadlessRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        widgetscene::Register();
    }
    void TearDown() override { platform::ResetEngineRunState(); }

    // Runs `script` with `extra` options; what it printed goes to `printed`.
    int RunScript(const std::string& script, std::vector<std::string> extra = {}) {
        // The file name matters: the expected messages quote it with the line number, as in
        // "run.txt:2:".
        const auto file = _tmp.Write("run.txt", script);
        std::vector<std::string> args = {"--headless", "--script", file.string(), "--data-dir",
                                         (_tmp / "data").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto parsed = CommandLine::Parse(args);
        EXPECT_TRUE(parsed.line) << parsed.error;
        std::ostringstream err;
        int code = HeadlessRunner::Run(*parsed.line, err);
        printed = err.str();
        return code;
    }

    // GoogleTest builds a new fixture for each test, so scripts, data and output do not share a
    // folder between tests.
    testutil::TempDir _tmp;
    std::string printed;
};

struct Rgb {
    int r, g, b;
};

Rgb At(const Bitmap& shot, int x, int y) {
    // Adding 0.5 before the cast rounds to the nearest of the 256 levels instead of always down.
    Color c = shot.Pixel(x, y);
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

void ExpectNear(Rgb got, Rgb want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

// The caption serves as a click counter: the tap by object path makes it "Clicked 1" and the tap
// by coordinates "Clicked 2", so both ways of tapping must reach the button. The text is read
// through the button and through its label, with and without quotes.
TEST_F(HeadlessRunnerTest, RunsTheWidgetSceneTapsAButtonAndWritesAScreenshot) {
    const int code = RunScript(
        "# the widget scene\n"
        "wait 0.1\n"
        "expect-text Canvas/Button OK\n"
        "tap-object Canvas/Button\n"
        "expect-text Canvas/Button Clicked 1\n"
        "tap 900 560\n"
        "expect-text Canvas/Button/Label \"Clicked 2\"\n"
        "expect-active Canvas/Overlay/White\n"
        "screenshot widgets.png\n",
        {"--screenshot-dir", (_tmp / "shots").string()});
    // The checks below need the screenshot, which is the script's last step, so a failed run ends
    // the test here with its message.
    ASSERT_EQ(code, 0) << printed;

    std::ifstream png(_tmp / "shots" / "widgets.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(png)), {});
    auto shot = Bitmap::Decode(bytes, "widgets.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), 1280);
    ASSERT_EQ(shot->Height(), 720);

    // The stage, and white at half alpha over it.
    ExpectNear(At(*shot, 5, 700), {0x10, 0x13, 0x1c}, 1, "stage");
    // Half of white plus half of the stage: (255 + 16) / 2 = 135 for red, 137 for green and 141
    // for blue, with a tolerance of 2 for rounding.
    ExpectNear(At(*shot, 900, 160), {(255 + 0x10) / 2, (255 + 0x13) / 2, (255 + 0x1c) / 2}, 2,
               "half-transparent white");
    // Nine-slice: the ivory rim keeps its 6/96 width at the panel's edge
    // (6 × 600/96 would be 37 pixels if it were stretched), the dark wood fills the rest.
    ExpectNear(At(*shot, 42, 210), {0xf5, 0xec, 0xd7}, 3, "rim at the left edge");
    // This point tells the two cases apart: a stretched rim would still be ivory here.
    ExpectNear(At(*shot, 52, 210), {0x3a, 0x2a, 0x1c}, 3, "wood just inside the rim");
    ExpectNear(At(*shot, 340, 210), {0x3a, 0x2a, 0x1c}, 3, "wood in the middle");
    // The Cyrillic title: bright glyph pixels in its band, none below it.
    int bright = 0, brightBelow = 0;
    // The band holds 80 * 660 = 52800 pixels, so a few stray bright ones cannot pass for a title.
    // The second scan catches glyphs drawn too low.
    for (int y = 400; y < 480; ++y)
        for (int x = 40; x < 700; ++x) bright += At(*shot, x, y).r > 200;
    for (int y = 485; y < 515; ++y)
        for (int x = 40; x < 700; ++x) brightBelow += At(*shot, x, y).r > 200;
    EXPECT_GT(bright, 2000);
    EXPECT_EQ(brightBelow, 0);
    // The button after two clicks: amber with dark caption pixels.
    ExpectNear(At(*shot, 805, 525), {0xff, 0xb0, 0x00}, 2, "button");
}

// A message consists of file, line number counted from 1, the command as written and the reason.
TEST_F(HeadlessRunnerTest, AFailedExpectationStopsTheRunNamingItsLine) {
    EXPECT_EQ(RunScript("wait 0.1\nexpect-inactive Canvas/Overlay\nscreenshot never.png\n"), 1);
    EXPECT_NE(printed.find("run.txt:2: expect-inactive Canvas/Overlay: 'Canvas/Overlay' is active"),
              std::string::npos)
        << printed;
    EXPECT_EQ(RunScript("expect-text Canvas/Nowhere hi\n"), 1);
    EXPECT_NE(
        printed.find("run.txt:1: expect-text Canvas/Nowhere hi: no object at 'Canvas/Nowhere'"),
        std::string::npos)
        << printed;
}

// The first line is valid, yet the code is 2 and not 1: the script is checked as a whole before
// any step runs. The bad path climbs out of the screenshot folder with "..".
TEST_F(HeadlessRunnerTest, ABadLineStopsTheRunBeforeItStarts) {
    EXPECT_EQ(RunScript("wait 1\nscreenshot ../../escape.png\n"), 2);
    EXPECT_NE(printed.find("run.txt:2: screenshot ../../escape.png: "), std::string::npos)
        << printed;
}

// A script that is not there to run, or an output that would not be the
// WAV it names, ends the run at once with exit 2: a mistyped path in CI
// must not pass as an empty run.
TEST_F(HeadlessRunnerTest, AScriptOrAnOutputThatCannotBeUsedExitsTwo) {
    // A valid script, so that in the last case the output name alone is to blame.
    const auto script = _tmp.Write("ok.txt", "wait 0.1\n");
    // Of the script paths, /dev/zero is the one that opens and never ends, so it has to be refused
    // by its file type and not by reading it.
    struct Case {
        std::vector<std::string> args;
        const char* inError;
    } cases[] = {
        {{"--script", _tmp.Path().string()}, "folder"},
        {{"--script", (_tmp / "missing.txt").string()}, "missing.txt"},
        {{"--script", "/dev/zero"}, "not a regular file"},
        {{"--script", script.string(), "--audio-out", (_tmp / "x.mp3").string()}, "x.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"--headless", "--data-dir", (_tmp / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto parsed = CommandLine::Parse(args);
        ASSERT_TRUE(parsed.line) << parsed.error;
        std::ostringstream err;
        EXPECT_EQ(HeadlessRunner::Run(*parsed.line, err), 2);
        EXPECT_NE(err.str().find(c.inError), std::string::npos) << err.str();
        // The refusal must come before the output file is created.
        EXPECT_FALSE(fs::exists(_tmp / "x.mp3"));
    }
}

TEST_F(HeadlessRunnerTest, AudioOutHoldsExactlyTheFramesOfTheRun) {
    const auto wav = _tmp / "out.wav";
    ASSERT_EQ(RunScript("wait 1\n", {"--audio-out", wav.string()}), 0) << printed;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Opening has already filled `info` from the header, so the file can be closed before the
    // checks.
    sf_close(file);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    // The first frame, then 60 more.
    EXPECT_EQ(info.frames, 61 * 735);
}

}  // namespace

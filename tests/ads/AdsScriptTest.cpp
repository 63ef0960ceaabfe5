// The `ads` line of headless scripts, and a scripted run of the ad manager
// that uses it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "platform/ads/MobileAds.h"
#include "platform/app/TempDir.h"
#include "platform/backend/CommandLine.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/headless/Script.h"
#include "platform/rx/Rx.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Toast.h"

namespace {

using namespace platform;
using script::AdsFill;
using script::AdsKind;

// Each line is parsed as a script of its own, so one bad row can't affect the next. The last row
// starts with two spaces to show that indentation is ignored.
TEST(AdsScriptTest, AnAdsLineNamesAKindAndAFillMode) {
    struct Case {
        const char* line;
        AdsKind kind;
        AdsFill fill;
    };
    const Case cases[] = {
        {"ads banner fill", AdsKind::Banner, AdsFill::Fill},
        {"ads interstitial no-fill", AdsKind::Interstitial, AdsFill::NoFill},
        {"ads rewarded offline", AdsKind::Rewarded, AdsFill::Offline},
        {"  ads all no-fill", AdsKind::All, AdsFill::NoFill},
    };
    for (const Case& c : cases) {
        const script::Parsed parsed = script::Parse(c.line);
        // The checks on the error and the line count stop the test at once, because the code below
        // indexes lines[0]. std::get then throws if the line was parsed as some other command.
        ASSERT_FALSE(parsed.error) << c.line << ": " << parsed.error->message;
        ASSERT_EQ(parsed.lines.size(), 1u);
        const auto& ads = std::get<script::Ads>(parsed.lines[0].command);
        EXPECT_EQ(ads.kind, c.kind) << c.line;
        EXPECT_EQ(ads.fill, c.fill) << c.line;
    }
}

TEST(AdsScriptTest, ABadAdsLineIsNamedWithTheUsage) {
    // In order: no words, a missing mode, an unknown kind, an unknown mode, a word too many, a
    // capital letter and a missing hyphen. Kinds and modes therefore match only in their exact
    // spelling.
    for (const char* line : {"ads", "ads banner", "ads video fill", "ads banner maybe",
                             "ads banner fill now", "ads Banner fill", "ads all nofill"}) {
        // A valid first line puts the bad one second, so the expected line number 2 shows that
        // lines count from 1 over the whole script.
        const script::Parsed parsed = script::Parse(std::string("wait 1\n") + line + "\n");
        ASSERT_TRUE(parsed.error) << line;
        EXPECT_EQ(parsed.error->line, 2) << line;
        EXPECT_EQ(parsed.error->message,
                  "usage: ads banner|interstitial|rewarded|all fill|no-fill|offline")
            << line;
    }
}

// A screen with a "Video" button that asks the ad manager for a rewarded
// video and shows the first result in "Result", and a toast.
void BuildVideoScene(Scene& scene) {
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();

    // Returns the object rather than its rect, so a caller can chain AddComponent. The scene is
    // captured by reference, which is fine while the helper is used only during this build.
    auto place = [&](const char* name, GameObject* parent, Vec2 position, Vec2 size) {
        GameObject* object = scene.CreateObject(name, parent);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return object;
    };
    GameObject* video = place("Video", canvas, {0, 100}, {300, 100});
    video->AddComponent<Image>();
    Text* result = place("Result", canvas, {0, -100}, {300, 60})->AddComponent<Text>();
    // The listener subscribes before it calls ShowReward, so a result published during that call
    // still reaches it. First() ends the subscription after one result, and each tap makes a new
    // one.
    video->AddComponent<Button>()->onClick.AddListener([result] {
        ads::AdManager::instance->workaround()
            .First()
            .Subscribe([result](ads::AdManager::ShowResult r) {
                // Indexed by the number of the ShowResult, so the names must stay in the enum's
                // order, with one entry for each value.
                static const char* const NAMES[] = {"Failed", "Skipped", "Finished"};
                result->text = NAMES[static_cast<int>(r)];
            })
            .Forever();
        ads::AdManager::instance->ShowReward();
    });

    GameObject* toastObject = place("Toast", canvas, {0, 250}, {600, 80});
    // The object stays inactive until cg and txt are set, so nothing the toast does on activation
    // can run with those two fields unset.
    toastObject->SetActive(false);
    auto* group = toastObject->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Text* label = place("Label", toastObject, {0, 0}, {600, 80})->AddComponent<Text>();
    auto* toast = toastObject->AddComponent<ui::Toast>();
    toast->cg = group;
    toast->txt = label;
    toastObject->SetActive(true);

    // The button reads AdManager::instance when it is tapped, not when the scene is built, so the
    // manager can be created last.
    scene.CreateObject("AdManager")->AddComponent<ads::AdManager>();
}

// Runs whole scripts through the headless runner on the video scene, registered as scene 0. The
// state is reset both before and after a test, so fill modes and scenes neither leak in from an
// earlier test nor out to a later one.
class AdsScriptThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset();
        SceneManager::Register(0, BuildVideoScene);
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        SceneManager::ResetRunState();
        MobileAds::ResetRunState();
        platform::ResetEngineRunState();
    }

    // Goes through the real command line parser, with the script and the data directory both
    // inside the temporary folder. Returns the run's exit code and keeps what the runner wrote in
    // `printed` for the failure messages.
    int RunScript(const std::string& text) {
        const auto file = _tmp.Write("run.txt", text);
        auto parsed = CommandLine::Parse(std::vector<std::string>{
            "--headless", "--script", file.string(), "--data-dir", (_tmp / "data").string()});
        EXPECT_TRUE(parsed.line) << parsed.error;
        std::ostringstream err;
        const int code = HeadlessRunner::Run(*parsed.line, err);
        printed = err.str();
        return code;
    }

    testutil::TempDir _tmp;
    std::string printed;
};

TEST_F(AdsScriptThreaded, AScriptTakesTheVideosOfflineAndBackOnline) {
    const int code = RunScript(
        "ads rewarded offline\n"
        "wait 1\n"
        "tap-object Canvas/Video\n"
        "wait 0.1\n"
        "expect-active Canvas/Toast\n"
        "expect-text Canvas/Result Failed\n"
        "expect-text Canvas/Toast/Label \"Failed to load the video. Check internet connection\"\n"
        "ads rewarded fill\n"
        "wait 2.5\n"
        "tap-object Canvas/Video\n"
        "expect-active Ads/Rewarded\n"
        "expect-text Ads/Rewarded/Countdown 3\n"
        "wait 3.1\n"
        "expect-inactive Ads/Rewarded\n"
        "expect-text Canvas/Result Finished\n"
        "expect-active Ads/Banner\n");
    EXPECT_EQ(code, 0) << printed;
    // The run's setting does not outlast it.
    EXPECT_EQ(MobileAds::GetFillMode(AdKind::Rewarded), AdFillMode::Fill);
}

// The message carries the line number, the line as written and the usage, so the search text
// starts at ":2:" and leaves out the script's path, which differs between runs.
TEST_F(AdsScriptThreaded, ABadAdsLineEndsTheRunWithCodeTwo) {
    EXPECT_EQ(RunScript("wait 0.1\nads rewarded sometimes\n"), 2);
    EXPECT_NE(printed.find(":2: ads rewarded sometimes: usage: ads"), std::string::npos) << printed;
}

}  // namespace

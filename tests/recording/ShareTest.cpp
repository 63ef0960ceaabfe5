// Sharing a recording: the share text, the chooser's three choices with fake
// helper programs (started as processes and reaped on threads of their own,
// hence the suite's name), and the buttons that follow the recorder's state.
#include "recording/Share.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "localization/LanguageController.h"
#include "platform/app/Application.h"
#include "platform/app/Launch.h"
#include "platform/app/TempDir.h"
#include "platform/backend/MainLoop.h"
#include "platform/backend/headless/EngineRunState.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "recording/RecordButton.h"
#include "recording/Recorder.h"
#include "recording/Save2Wav.h"
#include "support/FakeProgram.h"
#include "ui/Toast.h"

namespace {

namespace fs = std::filesystem;
using platform::Application;
using recording::Recorder;
using recording::Share;
using State = Recorder::State;
using L = localization::LanguageController;

// The engine, the recorder and the share code keep static state that outlives a test, so both ends
// of each test reset it: before, against what an earlier suite in the same program left, and
// after, so that nothing set here reaches the next one. The main loop is a member, so it exists
// before SetUp and lives until after TearDown.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetEngineRunState();
        Recorder::ResetRunState();
        Share::ResetRunState();
    }
    void TearDown() override {
        platform::ResetEngineRunState();
        Recorder::ResetRunState();
        Share::ResetRunState();
        // ShareThreaded changes this file name, so a fixed one is set again here and a later test
        // doesn't inherit "recordings/take".
        recording::Save2Wav::SetFileName("recording");
    }

    // Names need not be unique; one test makes three objects called "Circle". The RectTransform
    // added here is what that test later fetches from each of them.
    static platform::GameObject* Object(const std::string& name) {
        platform::GameObject* object = platform::SceneManager::Current().CreateObject(name);
        object->AddComponent<platform::RectTransform>();
        return object;
    }
    // Advances the loop by a fixed 1/60 s whatever the real time, so 60 calls make one second of
    // game time.
    void Frame() { loop.Frame(1.0f / 60.0f); }

    platform::MainLoop loop;
};

class ShareThreaded : public SceneTest {
  protected:
    void SetUp() override {
        // The base resets come first, so they can't undo the overrides and helper programs set
        // below.
        SceneTest::SetUp();
        // A data folder whose name a shell would take apart.
        Application::SetDataDirOverride(_tmp.Path() / "my data; $(touch pwned) 'x'");
        // The name carries a folder of its own, so the folder that is opened and the file that is
        // attached are both worth checking: the path ends in take.mp3, inside "recordings".
        recording::Save2Wav::SetFileName("recordings/take");
        platform::GameObject* toastObject = Object("Toast");
        auto* toast = toastObject->AddComponent<ui::Toast>();
        // The toast's parts are wired by hand, since no laid-out scene does it here; Toast() below
        // reads the message back through txt.
        toast->cg = toastObject->AddComponent<platform::CanvasGroup>();
        toast->txt = platform::SceneManager::Current()
                         .CreateObject("Text", toastObject)
                         ->AddComponent<platform::Text>();
        platform::GameObject* object = Object("Share");
        share = object->AddComponent<Share>();
        share->en = "Hear this";
        share->ru = "Послушай";
        share->hashtag = "#tag";
        share->url = "https://example.org/";
        mail = Object("Mail");
        share->mailOption = mail;
        Share::SetFolderOpener(opener.Path().string());
        Share::SetMailer(mailer.Path().string());
    }

    std::string Toast() const { return ui::Toast::instance->txt->text; }

    // Must stay declared before the two fake programs: they are built from it, and members are
    // destroyed in reverse order, so the folder outlasts them.
    testutil::TempDir _tmp;
    testutil::FakeProgram opener{_tmp, "opener"};
    testutil::FakeProgram mailer{_tmp, "mailer"};
    Share* share = nullptr;
    platform::GameObject* mail = nullptr;
};

TEST_F(ShareThreaded, TheTextIsTheMessageOfTheSystemLanguageThenHashtagAndLink) {
    struct Case {
        const char* language;
        const char* hashtag;
        const char* url;
        const char* text;
    };
    // A full locale such as "ru_RU.UTF-8" counts as Russian, and "de", which has no message of its
    // own, gets the English one. The last row shows that both separating spaces stay when hashtag
    // and link are empty: the message is followed by two spaces.
    const Case cases[] = {
        {"ru_RU.UTF-8", "#tag", "https://example.org/", "Послушай #tag https://example.org/"},
        {"en_GB", "#tag", "https://example.org/", "Hear this #tag https://example.org/"},
        {"de", "#tag", "https://example.org/", "Hear this #tag https://example.org/"},
        {"ru", "", "", "Послушай  "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Application::SetLanguageOverride(c.language));
        share->hashtag = c.hashtag;
        share->url = c.url;
        // The call is static, yet it has to reflect the fields just changed on the component, so
        // the text can't be cached between calls.
        EXPECT_EQ(Share::text(), c.text) << c.language;
    }
}

// Each choice reaches its program as plain arguments, whatever the path
// holds; no shell ever sees them.
TEST_F(ShareThreaded, TheChoicesStartTheirProgramsWithThePathAsItIs) {
    const std::string mp3 = Share::path().string();
    ASSERT_TRUE(Share::path().is_absolute());
    EXPECT_EQ(Share::path().filename(), "take.mp3");

    Share::OpenFolder();
    auto call = opener.NextCall();
    ASSERT_TRUE(call);
    // One element is expected: the whole folder path arrives as a single argument, though it holds
    // spaces, quotes and a semicolon.
    EXPECT_EQ(*call, std::vector<std::string>{Share::path().parent_path().string()});

    ASSERT_TRUE(Application::SetLanguageOverride("ru"));
    Share::SendByMail();
    call = mailer.NextCall();
    ASSERT_TRUE(call);
    EXPECT_EQ(*call,
              (std::vector<std::string>{"--utf8", "--body", Share::text(), "--attach", mp3}));
    EXPECT_FALSE(fs::exists(_tmp.Path() / "pwned"));

    // Twice: the same file again.
    Share::OpenFolder();
    Share::OpenFolder();
    EXPECT_TRUE(opener.NextCall());
    EXPECT_TRUE(opener.NextCall());

    Share::CopyPath();
    EXPECT_EQ(platform::Clipboard::LastText(), mp3);
    EXPECT_EQ(Toast(), L::GetString(L::path_copied));
}

TEST_F(ShareThreaded, AMissingProgramIsToldAndTheMailChoiceHidden) {
    // The mail option is decided anew at each opening of the chooser: shown here, then hidden by
    // the second call once the mailer's path leads nowhere.
    Share::OnShareTextWithAudio();
    EXPECT_TRUE(mail->activeSelf()) << "the mail program exists";
    Share::SetMailer((_tmp.Path() / "no-such-mailer").string());
    Share::OnShareTextWithAudio();
    EXPECT_FALSE(mail->activeSelf());

    Share::OnShareSimpleText("just text");
    EXPECT_EQ(Toast(), L::GetString(L::text_copied));
    // A sink that returns false plays a clipboard refusing the text. It is removed right after the
    // one copy it is meant for.
    platform::Clipboard::SetSink([](const std::string&) { return false; });
    Share::CopyPath();
    platform::Clipboard::SetSink({});
    EXPECT_EQ(platform::Clipboard::LastText(), "just text") << "a refused copy is not kept";
    EXPECT_EQ(Toast(), L::GetString(L::share_failed));

    // The toast already reads share_failed from the refused copy. Without clearing it, the last
    // check would pass even if OpenFolder said nothing.
    ui::Toast::instance->txt->text.clear();
    Share::SetFolderOpener((_tmp.Path() / "no-such-opener").string());
    Share::OpenFolder();
    EXPECT_EQ(Toast(), L::GetString(L::share_failed));
}

// The record button, the progress indicator and the share button through
// the recorder's four states.
class RecordControlsTest : public SceneTest {};

TEST_F(RecordControlsTest, EachControlShowsInItsStates) {
    platform::GameObject* recordObject = Object("Record");
    auto* image = recordObject->AddComponent<platform::Image>();
    auto* button = recordObject->AddComponent<recording::RecordButton>();
    // The two bitmaps have the same size and no drawn content, so the checks tell idle from record
    // by which sprite is set, not by its pixels.
    button->idle = platform::Sprite::FromImage(platform::Bitmap(2, 2));
    button->record = platform::Sprite::FromImage(platform::Bitmap(2, 2));
    button->image = image;
    button->flashTime = 0.5f;
    platform::GameObject* progress = Object("Progress");
    progress->AddComponent<recording::ProgressBar>();
    platform::GameObject* shareObject = Object("Share");
    shareObject->AddComponent<recording::ShareButton>();
    Frame();

    struct Case {
        State state;
        bool record, progress, share;
    };
    // Idle comes again at the end to show that the share button goes away after ShareReady. An
    // object hidden in one row returns in a later one, so whatever switches it must keep following
    // the state while the object is inactive.
    const Case cases[] = {
        {State::Idle, true, false, false},    {State::Rec, true, false, false},
        {State::Convert, false, true, false}, {State::ShareReady, true, false, true},
        {State::Idle, true, false, false},
    };
    for (const Case& c : cases) {
        Recorder::state.Set(c.state);
        Frame();
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(recordObject->activeSelf(), c.record);
        EXPECT_EQ(progress->activeSelf(), c.progress);
        EXPECT_EQ(shareObject->activeSelf(), c.share);
        // Holds in Rec too: only one frame, about 0.017 s, has passed since the change, far short
        // of the 0.5 s flash time.
        EXPECT_EQ(image->sprite, button->idle);
    }
}

TEST_F(RecordControlsTest, TheRecordButtonBlinksOnlyWhileRecording) {
    platform::GameObject* object = Object("Record");
    auto* image = object->AddComponent<platform::Image>();
    auto* button = object->AddComponent<recording::RecordButton>();
    button->idle = platform::Sprite::FromImage(platform::Bitmap(2, 2));
    button->record = platform::Sprite::FromImage(platform::Bitmap(2, 2));
    button->image = image;
    button->flashTime = 0.5f;
    Frame();
    Recorder::state.Set(State::Rec);
    const double start = platform::Time::unscaledTime;
    // What the image shows at each moment after entering Rec.
    const std::vector<std::pair<double, bool>> shows = {
        {0.4, false}, {0.6, true}, {0.9, true}, {1.1, false}, {1.6, true}};
    // With a flash time of 0.5 s the picture flips at 0.5, 1.0 and 1.5 s, so 0.4 is idle, 0.6 and
    // 0.9 are lit, 1.1 is idle and 1.6 is lit. Each moment keeps 0.1 s from a flip, which absorbs
    // the frame the loop may overshoot by. The moments must rise, as the clock only moves forward.
    for (const auto& [at, lit] : shows) {
        while (platform::Time::unscaledTime - start < at) Frame();
        EXPECT_EQ(image->sprite == button->record, lit) << at << " s";
    }
    Recorder::state.Set(State::Idle);
    // The record sprite was showing at 1.6 s and no frame has run since, so the state change
    // itself must put the idle one back.
    EXPECT_EQ(image->sprite, button->idle);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(image->sprite, button->idle) << "no blinking after Rec";
}

TEST_F(RecordControlsTest, TheCirclesPulseOnePhaseStepApart) {
    platform::GameObject* object = Object("Progress");
    auto* bar = object->AddComponent<recording::ProgressBar>();
    bar->pi = 3;
    bar->k = 1;
    for (int i = 0; i < 3; ++i)
        bar->circles.push_back(Object("Circle")->GetComponent<platform::RectTransform>());
    // Convert is the state in which the indicator is shown, as the test of the four states checks.
    Recorder::state.Set(State::Convert);
    for (int i = 0; i < 10; ++i) Frame();
    // Read after the last frame, so it is the time that frame's scales were worked out from. This
    // is the scaled clock, while the blink test measures the unscaled one.
    const double t = platform::Time::time;
    for (int i = 0; i < 3; ++i) {
        // Adding 1 and halving brings the sine into 0 to 1. For t = 1/6 the angles are 60, 120 and
        // 180 degrees, giving about 0.933, 0.933 and 0.5.
        const double want = (std::sin(t * 2 * std::numbers::pi + std::numbers::pi / 3 * i) + 1) / 2;
        EXPECT_NEAR(bar->circles[i]->LocalScale().x, want, 1e-4) << i;
        EXPECT_NEAR(bar->circles[i]->LocalScale().z, want, 1e-4) << i;
    }
}

}  // namespace

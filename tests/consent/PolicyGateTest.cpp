// The privacy gate as the start scene lays it out: which stored values let
// the game scene load, OK, the body's order per system language, the
// built-in texts when the dictionary fails, the style choice, the fade-in
// and the back key.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "consent/PolicyManager.h"
#include "consent/PolicyView.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RichText.h"
#include "scenes/GameReset.h"
#include "scenes/Scenes.h"
#include "scenes/StartScene.h"

namespace {

using namespace platform;
using consent::PolicyManager;
using consent::PolicyView;

constexpr float FRAME = 1.0f / 60.0f;
// The landscape window's OK, in screen pixels of a 1280 × 720 screen.
constexpr Vec2 OK_CENTRE{640, 490};

// Builds the real start scene in front of a stand-alone game scene and steps it frame by frame. A
// test that calls ResetGame again also calls Register again before it starts the scene.
class PolicyGateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetGame();
        Canvas::SetScreenSize(1280, 720);
        // Fixes the language, so that the texts do not depend on the machine the test runs on.
        ASSERT_TRUE(Application::SetLanguageOverride("en"));
        Register({});
    }
    void TearDown() override { gametest::ResetGame(); }

    // The gate with `settings`; the next scene is a bare one, so that its
    // load is cheap to see.
    static void Register(const scenes::StartSceneSettings& settings) {
        // The settings are captured by value because the builder runs later, when the scene is
        // loaded, and callers pass temporaries that are gone by then.
        SceneManager::Register(
            scenes::START, [settings](Scene& scene) { scenes::BuildStartScene(scene, settings); });
        SceneManager::Register(scenes::GAME, [](Scene& scene) { scene.CreateObject("Game"); });
    }

    // Loads the scene without running a frame, which lets a test look at it or change it before
    // its first update.
    void Start() { ASSERT_TRUE(SceneManager::LoadNow(scenes::START)); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) loop.Frame(FRAME);
    }

    static GameObject* Find(const char* path) { return SceneManager::Current().FindByPath(path); }
    // Returns a marker text when the object or its label is missing, so that a comparison fails
    // with a readable message and no null pointer is followed.
    static std::string TextOf(const char* path) {
        GameObject* object = Find(path);
        auto* label = object ? object->GetComponent<RichText>() : nullptr;
        return label ? label->text : std::string("<no label>");
    }
    // The callers use the result unchecked, so it is called only while the start scene is the
    // current one.
    static PolicyManager* Manager() {
        return SceneManager::Current().FindObjectOfType<PolicyManager>();
    }
    // Press and release go straight to the event system, with no frame between them. What the tap
    // sets off directly is done on return; a scene change shows after the next frame.
    static void Tap(Vec2 at) {
        EventSystem::PointerDown(0, at);
        EventSystem::PointerUp(0, at);
    }

    // Handed to the event system in the input stage of the next frame.
    std::function<void()> input;
    // The exchange empties `input` before the call, so each function runs in one frame only and
    // may itself set the next one.
    MainLoop loop{{.input = [this] {
        if (input) std::exchange(input, nullptr)();
    }}};
};

// Every object of the gate's section of docs/scene.md is in the scene.
TEST_F(PolicyGateTest, EveryDocumentedObjectExists) {
    std::ifstream in(std::string(FRETLINE_SOURCE_DIR) + "/docs/scene.md");
    ASSERT_TRUE(in);
    Start();
    int checked = 0;
    bool inGate = false;
    // A documented object is a list line that opens with a path in backticks. In "-
    // `Canvas/Landscape`" the path starts at index 3 and the closing backtick is at 19, which
    // gives 16 characters. Each second-level heading decides anew whether the lines below it
    // count.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## ")) inGate = line.starts_with("## The privacy gate");
        const auto end = line.find('`', 3);
        if (!inGate || !line.starts_with("- `") || end == std::string::npos) continue;
        const std::string path = line.substr(3, end - 3);
        EXPECT_NE(Find(path.c_str()), nullptr) << path;
        ++checked;
    }
    // Guards against a pass with nothing checked, for instance after the heading or the list
    // format has changed.
    EXPECT_GE(checked, 8);
}

// Any stored value other than the int 1 keeps the player at the gate, whether it is missing,
// another number or of another type.
TEST_F(PolicyGateTest, OnlyAStoredOneCountsAsAccepted) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool accepted;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"0", 0, false},
        {"2", 2, false},
        {"-1", -1, false},
        {"1", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gametest::ResetGame();
        Register({});
        // Stored after the reset and before the scene starts, as an earlier run would have left
        // it.
        if (c.stored) PlayerPrefs::SetInt(PolicyManager::PREFS_KEY, *c.stored);
        Start();
        Run(2);
        EXPECT_EQ(SceneManager::CurrentBuildIndex(), c.accepted ? scenes::GAME : scenes::START);
        if (!c.accepted) {
            // The screen is wider than it is high, so the landscape window shows and the portrait
            // one is switched off.
            ASSERT_NE(Find("Canvas/Landscape"), nullptr);
            EXPECT_TRUE(Find("Canvas/Landscape")->activeInHierarchy());
            EXPECT_FALSE(Find("Canvas/Portrait")->activeSelf());
        }
    }
    // A string "1" is not the int 1.
    gametest::ResetGame();
    Register({});
    PlayerPrefs::SetString(PolicyManager::PREFS_KEY, "1");
    Start();
    Run(2);
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), scenes::START);
}

TEST_F(PolicyGateTest, OkStoresTheAcceptanceAndLoadsTheGameScene) {
    // Starts from a value that does not count as accepted, so the test also shows that OK
    // overwrites what was there.
    PlayerPrefs::SetInt(PolicyManager::PREFS_KEY, 2);
    Start();
    // Half a second, by which time the fade-in is over: the fade test below finds it complete
    // after 21 frames.
    Run(30);
    ASSERT_EQ(SceneManager::CurrentBuildIndex(), scenes::START);
    Tap(OK_CENTRE);
    // The value is stored within the tap itself, before the frame that changes the scene, so
    // leaving the game between the two loses nothing.
    EXPECT_EQ(PlayerPrefs::GetInt(PolicyManager::PREFS_KEY), 1);
    Run(1);
    EXPECT_EQ(SceneManager::CurrentBuildIndex(), scenes::GAME);
    EXPECT_NE(Find("Game"), nullptr);
    // Written through to the file, not only held in memory.
    const auto file = PlayerPrefs::Path();
    ASSERT_FALSE(file.empty());
    // Drops the values held in memory, so that the next read can come only from the file. The path
    // was copied before this, while the store still had it.
    PlayerPrefs::ResetRunState();
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt(PolicyManager::PREFS_KEY), 1);
}

TEST_F(PolicyGateTest, TheBodysOrderFollowsTheSystemLanguage) {
    const std::string T = "Before you play, please read and accept our";
    struct Case {
        const char* language;
        const char* texts;  // the language of the dictionary's texts
        std::string body;   // with {link} for the link's markup
    };
    // The order goes by the system language even where the texts fall back to English: Korean and
    // Japanese put the link first, Japanese without a space, and the other languages put it last.
    const Case cases[] = {
        {"ko", "EN", "{link} " + T},
        {"ja", "EN", "{link}" + T},
        {"en_GB", "EN", T + " {link}"},
        {"zh_CN", "EN", T + " {link}"},
        {"zh_TW", "EN", T + " {link}"},
        {"fr", "EN", T + " {link}"},
        {"ru", "RU", "Прежде чем играть, прочтите и примите нашу {link}"},
        {"de", "DE", "Bitte lesen und akzeptieren Sie vor dem Spielen unsere {link}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        gametest::ResetGame();
        Register({});
        // Set after the reset and before Start, so that the scene is built and updated in this
        // language.
        ASSERT_TRUE(Application::SetLanguageOverride(c.language));
        Start();
        Run(1);
        const std::string policy = std::string(c.texts) == "RU" ? "Политику конфиденциальности"
                                   : std::string(c.texts) == "DE" ? "Datenschutzerklärung"
                                                                  : "Privacy Policy";
        const std::string link =
            "<link=" + Manager()->urlLink + "><#0099ff>" + policy + "</color></link>";
        std::string expected = c.body;
        // The 6 is the length of {link}. Every row needs that marker, because replace throws when
        // find comes back empty-handed.
        expected.replace(expected.find("{link}"), 6, link);
        EXPECT_EQ(TextOf("Canvas/Landscape/Body"), expected);
        EXPECT_NE(Manager()->urlLink.find("privacy-policy.html"), std::string::npos);
    }
}

TEST_F(PolicyGateTest, AFailedDictionaryLeavesTheBuiltInEnglishTexts) {
    // Russian has texts of its own in the dictionary, so English on the screen can come only from
    // the built-in ones.
    ASSERT_TRUE(Application::SetLanguageOverride("ru"));
    // Takes the place of the builder that SetUp registered for the same scene.
    Register({.dictionary = "NoSuchDictionary"});
    Log::Capture log;
    Start();
    Run(1);
    EXPECT_EQ(TextOf("Canvas/Landscape/Header"), PolicyView::FALLBACK_TEXTS.at("header_text"));
    EXPECT_EQ(TextOf("Canvas/Landscape/OK/Label"), "OK");
    EXPECT_NE(TextOf("Canvas/Landscape/Body").find(PolicyView::FALLBACK_TEXTS.at("main_text")),
              std::string::npos);
    EXPECT_NE(TextOf("Canvas/Landscape/Body").find("Privacy Policy</color></link>"),
              std::string::npos);
    int lines = 0;
    for (const auto& line : log.Lines())
        lines += line.text.find("NoSuchDictionary") != std::string::npos;
    // The failure is logged once, not once for each text that falls back, and nothing else is
    // logged along with it.
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(PolicyGateTest, TheWantedStyleIsUsedOrElseTheFirst) {
    struct Case {
        consent::PolicyTypeStyleEnum wanted;
        bool onlyDark;
        Color header;
    };
    // In the last row the light style is wanted but only the dark one is left, so the header must
    // take the colour of the first style.
    const Case cases[] = {
        {consent::PolicyTypeStyleEnum::Light, false, Color::FromRgb(0x10131c)},
        {consent::PolicyTypeStyleEnum::Dark, false, Color::FromRgb(0xffb000)},
        {consent::PolicyTypeStyleEnum::Light, true, Color::FromRgb(0xffb000)},
    };
    for (const Case& c : cases) {
        gametest::ResetGame();
        Register({});
        Start();
        // Before the first frame: the style is chosen when first active.
        Manager()->typeStyle = c.wanted;
        // Keeps only the first style, the dark one.
        if (c.onlyDark) Manager()->styles.resize(1);
        Run(1);
        EXPECT_EQ(Find("Canvas/Landscape/Header")->GetComponent<RichText>()->color, c.header);
    }
}

TEST_F(PolicyGateTest, TheWindowFadesInAndTheBackKeyQuitsOnRelease) {
    Start();
    auto* fade = Find("Canvas")->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(fade->alpha, 0.0f);
    // Nine frames are 0.15 s, about half of the fade; twelve more make 0.35 s, when it must be
    // complete. The tolerance allows for the steps in which frames advance it.
    Run(9);
    EXPECT_NEAR(fade->alpha, 0.5f, 0.04f);
    Run(12);
    EXPECT_FLOAT_EQ(fade->alpha, 1.0f);

    // Goes through the input stage of the loop, so the key arrives at the point of a frame where
    // input is handled.
    input = [] { EventSystem::BackKey(true); };
    Run(1);
    EXPECT_FALSE(Application::QuitRequested()) << "quit on the press";
    // Holding the key must not count as a release, however many frames pass.
    Run(5);
    EXPECT_FALSE(Application::QuitRequested()) << "quit while held";
    input = [] { EventSystem::BackKey(false); };
    Run(1);
    EXPECT_TRUE(Application::QuitRequested());
    // Quitting is no acceptance: with no value stored, the next start shows the gate again.
    EXPECT_FALSE(PlayerPrefs::HasKey(PolicyManager::PREFS_KEY));
}

}  // namespace

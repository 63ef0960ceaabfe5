/*
 * Exercises the screen switching of ui::UI, together with the buttons, back key and page links
 * around it, in a small scene of canvas groups. The fixture builds the menu, choose and game
 * screens, wires them into a new UI component, and the tests call its button methods or press the
 * back key. Fades advance as frames run, so a test looks at a half-finished change after a short
 * Run and at the outcome after 0.5 s, longer than the 0.3 s fade-in. The current scene, mode and
 * guitar are static values of GM, which the tests set up beforehand and read back afterwards.
 */
#include "ui/UI.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "catalog/RxPopup.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/Wait.h"
#include "ui/GuitarTweenGroupButtonButton.h"
#include "ui/ShellFixture.h"

namespace {

using platform::CanvasGroup;
using shelltest::GM;

// The menu starts out active and the other two screens inactive. A test that has to begin on
// another screen can get there with changeScreen in mode 0, which needs no frames to finish.
class UITest : public shelltest::ShellFixture {
  protected:
    // The crossfade test calls this again in mid-test, so it has to assign every member anew; a
    // pointer left as it was would still refer to the previous scene's object.
    void SetUp() override {
        ShellFixture::SetUp();
        menu = Group("Menu");
        choose = Group("Choose");
        game = Group("Game");
        choose->gameObject().SetActive(false);
        game->gameObject().SetActive(false);
        // These three hang below the game group and so count as inactive in the hierarchy while
        // that screen is hidden. Tests on them read activeSelf, their own flag, instead of the
        // Active helper.
        chords = Object("Chords", &game->gameObject());
        play = Object("Play", &game->gameObject());
        fx = Object("FxPopup", &game->gameObject());
        fx->SetActive(false);
        // The bass button has no parent here, so hiding a screen does not affect it.
        bass = Object("Bass");
        screens = Object("UI")->AddComponent<ui::UI>();
        screens->menuCanvasGroup = menu;
        screens->chooseCanvasGroup = choose;
        screens->gameCanvasGroup = game;
        screens->chords = chords;
        screens->play = play;
        screens->fxPopup = fx;
        screens->bassButton = bass;
    }

    // An ad manager that counts pacing steps; disabled so that it never
    // starts its SDK.
    ads::AdManager* Ads() {
        auto* ads = Object("Ads")->AddComponent<ads::AdManager>();
        ads->SetEnabled(false);
        return ads;
    }

    // Takes the parents into account as well as the group's own flag.
    static bool Active(const CanvasGroup* group) { return group->gameObject().activeInHierarchy(); }

  public:  // the tables below name screens by member
    CanvasGroup* menu = nullptr;
    CanvasGroup* choose = nullptr;
    CanvasGroup* game = nullptr;
    platform::GameObject* chords = nullptr;
    platform::GameObject* play = nullptr;
    platform::GameObject* fx = nullptr;
    platform::GameObject* bass = nullptr;
    ui::UI* screens = nullptr;
};

TEST_F(UITest, RegistersItselfAtCreation) {
    EXPECT_EQ(ui::UI::instance, screens);
    platform::SceneManager::ResetRunState();
    EXPECT_EQ(ui::UI::instance, nullptr);
}

TEST_F(UITest, EachScreenShownSetsItsSceneAtOnce) {
    struct Case {
        CanvasGroup* UITest::*show;
        CanvasGroup* UITest::*hide;
        GM::Scene before;
        GM::Scene expected;
    };
    // Each row is one step backwards or forwards in the flow, with `before` set to the scene that
    // belongs to the screen being hidden.
    const std::vector<Case> cases = {
        {&UITest::menu, &UITest::game, GM::Scene::Play, GM::Scene::Start},
        {&UITest::choose, &UITest::menu, GM::Scene::Start, GM::Scene::Select},
        {&UITest::game, &UITest::choose, GM::Scene::Select, GM::Scene::Play},
    };
    for (int mode : {0, 1, 2}) {
        for (const Case& c : cases) {
            // Brings up the screen to be hidden first. Without this the tested change could ask
            // for the screen already shown, which does nothing.
            screens->changeScreen(this->*c.hide, nullptr, 0);
            // The call above has set the scene itself, so the starting value is put in by hand to
            // make sure that it differs from the expected one.
            GM::scene.Set(c.before);
            screens->changeScreen(this->*c.show, this->*c.hide, mode);
            // Read without running a frame: the scene must change inside the call, not when a fade
            // ends, and in whatever mode was passed.
            EXPECT_EQ(GM::scene.Value(), c.expected) << "mode " << mode;
        }
    }
}

// A group that is none of the three known screens still fades in and replaces the old one, but has
// no scene to announce. Select is set beforehand because the menu's own scene is Start, so a wrong
// write would show.
TEST_F(UITest, AnotherGroupFadesButLeavesTheScene) {
    CanvasGroup* other = Group("Other");
    other->gameObject().SetActive(false);
    GM::scene.Set(GM::Scene::Select);
    screens->changeScreen(other, menu, 1);
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Select);
    EXPECT_TRUE(Active(other));
    Run(0.5f);
    EXPECT_FLOAT_EQ(other->alpha, 1.0f);
    EXPECT_FALSE(Active(menu));
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Select);
}

// Follows one crossfade through three points in time: 0.1 s with both screens in transit, 0.16 s
// with the old one gone, and 0.31 s with the new one complete.
TEST_F(UITest, CrossfadeShowsOverPointThreeAndHidesOverPointOneFive) {
    screens->changeScreen(choose, menu, 1);
    EXPECT_TRUE(Active(choose));
    EXPECT_FLOAT_EQ(choose->alpha, 0.0f);

    Run(0.1f);
    EXPECT_TRUE(Active(menu));
    EXPECT_GT(menu->alpha, 0.0f);
    EXPECT_LT(menu->alpha, 1.0f);
    EXPECT_GT(choose->alpha, 0.0f);
    // Neither screen takes the pointer while the old one fades.
    EXPECT_FALSE(menu->blocksRaycasts);
    EXPECT_FALSE(choose->blocksRaycasts);

    // 0.1 + 0.06 = 0.16 s in total. The new screen takes the pointer from the end of the old one's
    // fade, although its own fade-in is only about half done.
    Run(0.06f);  // past 0.15 s
    EXPECT_FALSE(Active(menu));
    EXPECT_FLOAT_EQ(menu->alpha, 0.0f);
    EXPECT_LT(choose->alpha, 1.0f);
    EXPECT_TRUE(choose->blocksRaycasts);

    Run(0.15f);  // past 0.3 s
    EXPECT_FLOAT_EQ(choose->alpha, 1.0f);
}

// A change cut short by another keeps the pointer off the screen that
// ends up fading out, and gives it to the one finally shown.
TEST_F(UITest, OnlyTheScreenFinallyShownTakesThePointerAgain) {
    screens->changeScreen(choose, menu, 0);
    // Starts the fade from choose to game. The btnBack 0.05 s later interrupts it while choose
    // still has 0.1 s of its fade-out left, so two screens are on their way out when the menu
    // returns.
    screens->applyChoose();
    Run(0.05f);
    screens->btnBack();  // the game screen, still fading in, goes again
    Run(0.5f);
    EXPECT_FALSE(Active(choose));
    EXPECT_FALSE(Active(game));
    EXPECT_FALSE(game->blocksRaycasts);
    EXPECT_TRUE(Active(menu));
    EXPECT_TRUE(menu->blocksRaycasts);
}

TEST_F(UITest, ModeZeroSwitchesAtOnceAndOtherModesLeaveTheScreens) {
    // A leftover partial alpha shows that mode 0 writes 1 itself and does not rely on the group
    // being opaque already.
    game->alpha = 0.4f;
    screens->changeScreen(game, menu, 0);
    EXPECT_TRUE(Active(game));
    EXPECT_FLOAT_EQ(game->alpha, 1.0f);
    EXPECT_FALSE(Active(menu));
    EXPECT_FLOAT_EQ(menu->alpha, 0.0f);

    // Mode 7 neither switches nor fades, so both groups keep their state, yet the scene value
    // still moves to Start.
    screens->changeScreen(menu, game, 7);
    EXPECT_FALSE(Active(menu));
    EXPECT_TRUE(Active(game));
    EXPECT_FLOAT_EQ(game->alpha, 1.0f);
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
}

// The menu's fade-out has 0.1 s to go when btnBack2 asks for the menu again. If the end of that
// fade still took effect, it would deactivate the screen that has just been brought back.
TEST_F(UITest, GoingBackDuringAFadeOutKeepsTheScreenShown) {
    screens->btnPlay();  // menu fading out
    Run(0.05f);
    screens->btnBack2();  // back to the menu before its fade-out ended
    Run(0.5f);
    EXPECT_TRUE(Active(menu));
    EXPECT_FLOAT_EQ(menu->alpha, 1.0f);
    EXPECT_FALSE(Active(choose));
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
}

// Each step runs past the end of its fade before looking, so the old screen must be inactive by
// then and not merely transparent.
TEST_F(UITest, ScreenButtonsWalkTheFlow) {
    screens->btnPlay();
    Run(0.5f);
    EXPECT_TRUE(Active(choose));
    EXPECT_FALSE(Active(menu));
    screens->applyChoose();
    Run(0.5f);
    EXPECT_TRUE(Active(game));
    EXPECT_FALSE(Active(choose));
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Play);
    screens->btnBack();
    Run(0.5f);
    EXPECT_TRUE(Active(menu));
    EXPECT_FALSE(Active(game));
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
}

TEST_F(UITest, ApplyChooseShowsTheChordsPanelOnlyInChordsMode) {
    struct Case {
        GM::Mode mode;
        bool chordsShown;
    };
    for (const Case c : {Case{GM::Mode::Chords, true}, Case{GM::Mode::Melody, false},
                         Case{GM::Mode::Song2, false}}) {
        GM::mode.Set(c.mode);
        // Both panels start in the opposite of the expected state, so applyChoose has to change
        // each of them. From the second case on the game screen is already shown, which means the
        // panels must be set even when no screen change takes place.
        chords->SetActive(!c.chordsShown);
        play->SetActive(c.chordsShown);
        screens->applyChoose();
        EXPECT_EQ(chords->activeSelf(), c.chordsShown) << static_cast<int>(c.mode);
        EXPECT_EQ(play->activeSelf(), !c.chordsShown) << static_cast<int>(c.mode);
        EXPECT_EQ(GM::scene.Value(), GM::Scene::Play);
    }
}

// Within each kind, every value after the first differs from the one set just before it, so a
// button that did nothing would fail its check.
TEST_F(UITest, InstrumentAndModeButtonsSetTheHub) {
    screens->SetBass();
    EXPECT_EQ(GM::guitar.Value(), GM::Guitar::Bass);
    screens->SetElectro();
    EXPECT_EQ(GM::guitar.Value(), GM::Guitar::Electro);
    screens->SetRock();
    EXPECT_EQ(GM::guitar.Value(), GM::Guitar::Rock);
    screens->SetAcoustic();
    EXPECT_EQ(GM::guitar.Value(), GM::Guitar::Acoustic);
    screens->SetMelody();
    EXPECT_EQ(GM::mode.Value(), GM::Mode::Melody);
    screens->SetSong();
    EXPECT_EQ(GM::mode.Value(), GM::Mode::Song2);
    screens->SetChords();
    EXPECT_EQ(GM::mode.Value(), GM::Mode::Chords);
}

TEST_F(UITest, TheSongModeHidesTheBassButton) {
    GM::mode.Set(GM::Mode::Song2);
    Frame();  // first active: the current mode applies at once
    EXPECT_FALSE(bass->activeSelf());
    // No frame runs from here on: the bass button has to follow the mode as soon as the value
    // changes.
    screens->SetChords();
    EXPECT_TRUE(bass->activeSelf());
    screens->SetSong();
    EXPECT_FALSE(bass->activeSelf());
    screens->SetMelody();
    EXPECT_TRUE(bass->activeSelf());
}

TEST_F(UITest, EnteringTheGameScreenSelectsTheAcousticButton) {
    auto makeButton = [this](const std::string& name) {
        auto* b = Object(name)->AddComponent<ui::GuitarTweenGroupButtonButton>();
        return b;
    };
    auto* acoustic = makeButton("Acoustic");
    auto* rock = makeButton("Rock");
    screens->acousticGuitar = acoustic;
    Frame();
    // Rock is made both the selected button and the current guitar, so the acoustic selection
    // checked below must come from entering the game screen.
    ui::TweenGroupButton::Select(rock);
    screens->SetRock();
    screens->applyChoose();
    EXPECT_EQ(ui::TweenGroupButton::selected[ui::TweenGroupButton::GroupId::Guitar], acoustic);

    // Again after leaving, whatever was chosen in between.
    screens->btnBack();
    // Selects rock once more, since acoustic is still selected from the first visit and the second
    // check would pass without any work being done.
    ui::TweenGroupButton::Select(rock);
    screens->btnPlay();
    screens->applyChoose();
    EXPECT_EQ(ui::TweenGroupButton::selected[ui::TweenGroupButton::GroupId::Guitar], acoustic);
}

// The seven steps are btnPlay, applyChoose, btnBack, btnPlay, btnBack2 and the two direct calls.
// Mode 5 leaves the groups alone but still counts, and no fade needs to finish for a step to be
// counted.
TEST_F(UITest, EveryScreenChangeCountsOnePacingStep) {
    ads::AdManager* ads = Ads();
    screens->btnPlay();
    EXPECT_EQ(ads->loadingsCount, 1);
    screens->applyChoose();
    screens->btnBack();
    screens->btnPlay();
    screens->btnBack2();
    screens->changeScreen(game, menu, 0);
    screens->changeScreen(menu, game, 5);
    EXPECT_EQ(ads->loadingsCount, 7);
}

// A change to the screen already shown, or still fading in, is none: no
// pacing step, and the screen goes on fading in.
TEST_F(UITest, AChangeToTheScreenBeingShownDoesNothing) {
    ads::AdManager* ads = Ads();
    screens->btnPlay();
    Run(0.05f);
    screens->btnPlay();
    EXPECT_EQ(ads->loadingsCount, 1);
    // The fade-in had run for 0.05 s. A restarted one would have put alpha back to 0.
    EXPECT_GT(choose->alpha, 0.0f);
    Run(0.5f);
    // The same rule once the fade is over, and for the immediate mode: the screen stays and the
    // count remains 1.
    screens->changeScreen(choose, menu, 0);
    EXPECT_EQ(ads->loadingsCount, 1);
    EXPECT_TRUE(Active(choose));
    EXPECT_FALSE(Active(menu));
}

TEST_F(UITest, ScreenChangesWorkWithoutAnAdManager) {
    // A manager left from elsewhere would make this test meaningless, so it stops here instead of
    // going on.
    ASSERT_EQ(ads::AdManager::instance, nullptr);
    screens->btnPlay();
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Select);
}

TEST_F(UITest, InitStoresTheHubAndTranslatesThePolicyCaption) {
    auto* caption = Object("Policy")->AddComponent<platform::Text>();
    screens->policyText = caption;
    struct Case {
        const char* locale;
        const char* expected;
    };
    for (const Case c : {Case{"en_GB.UTF-8", "Privacy Policy"},
                         Case{"ru_RU.UTF-8", ui::UI::RUSSIAN_POLICY_CAPTION}}) {
        // Puts the untranslated text back for each case, because init may replace it.
        caption->text = "Privacy Policy";
        // Stops before the hub is created, so a refused locale cannot leave GM::instance pointing
        // at a dead local.
        ASSERT_TRUE(platform::Application::SetLanguageOverride(c.locale));
        Guitar::GameManager hub;
        GM::instance = &hub;
        screens->init();
        EXPECT_EQ(screens->game, &hub);
        EXPECT_EQ(caption->text, c.expected) << c.locale;
        // The hub is a local of this loop body. The static pointer has to be cleared before the
        // hub is destroyed.
        GM::instance = nullptr;
    }
}

TEST_F(UITest, ClickPlaysTheClickSoundFromItsStart) {
    screens->Click();  // no sound set: nothing happens
    auto* source = Object("Click")->AddComponent<platform::AudioSource>();
    // 4410 samples at 44100 Hz give 0.1 s of sound. No frame runs after the click, so the position
    // read below is the one playback started from.
    source->SetClip(
        platform::AudioClip::FromSamples("click", 1, 44100, std::vector<float>(4410, 0.1f)));
    screens->clickSnd = source;
    screens->Click();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 0);
}

TEST_F(UITest, BackSetsTheBackgroundSprite) {
    auto* background = Object("Background")->AddComponent<platform::Image>();
    screens->background = background;
    auto sprite = platform::Sprite::FromImage(platform::Bitmap(2, 2));
    screens->back(sprite);
    EXPECT_EQ(background->sprite, sprite);
}

// Opening a page starts the launcher and reaps it on a thread of its own.
class UIThreaded : public UITest {};

TEST_F(UIThreaded, LinkButtonsOpenTheirPages) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fretline-ui-links-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path launcher = dir / "launcher.sh";
    const std::filesystem::path out = dir / "opened.txt";
    {
        // The enclosing block closes the stream, so the script is completely written before
        // anything runs it.
        std::ofstream script(launcher);
        // The script adds its first argument as one line to the output file. Appending matters,
        // because two separate launches write there and both lines are needed.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << out.string() << "'\n";
    }
    // A newly written file is not executable, and the launcher has to be run as a program.
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    platform::Application::SetUrlLauncher(launcher.string());
    screens->urlMoreGames = "https://example.org/more-games";
    screens->urlPolicy = "file:///opt/fretline/privacy-policy.html";

    screens->btnMoreGames();
    screens->btnPolicy();

    std::vector<std::string> lines;
    // The launches finish at some later time, so the file is polled and read anew on each try.
    // While it does not exist yet, the read simply gives no lines.
    testutil::WaitUntil([&] {
        lines.clear();
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines.size() >= 2;
    });
    // The two launches may write in either order. Sorting puts the line starting with \"file\"
    // ahead of the one starting with \"https\".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"file:///opt/fretline/privacy-policy.html",
                                               "https://example.org/more-games"}));
    platform::Application::SetUrlLauncher("");
    std::filesystem::remove_all(dir);
}

// ---- the back key ----

TEST_F(UITest, BackKeyClosesOnlyTheEffectsPanel) {
    screens->changeScreen(game, menu, 0);
    fx->SetActive(true);
    Frame();
    PressBack();
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_TRUE(Active(game));
    // Gives a screen change that was started by mistake time to finish, so that it would show in
    // the checks below.
    Run(0.5f);
    EXPECT_TRUE(Active(game));
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Play);
}

// Three presses peel off one layer each: the effects panel, then the popup, which reports Skipped,
// then the game screen itself.
TEST_F(UITest, BackKeyClosesTheConfirmPopupBeforeTheScreen) {
    screens->changeScreen(game, menu, 0);
    platform::GameObject* confirm = Object("Confirm");
    confirm->AddComponent<catalog::RxPopup>()->init();
    int closed = 0;
    auto skipped = Ads()->_workaround.Subscribe([&](ads::AdManager::ShowResult result) {
        EXPECT_EQ(result, ads::AdManager::ShowResult::Skipped);
        ++closed;
    });
    fx->SetActive(true);
    Frame();
    PressBack();  // the effects panel comes first
    EXPECT_EQ(closed, 0);
    PressBack();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(confirm->activeSelf());
    EXPECT_TRUE(Active(game));
    // With both layers gone this press reaches the screen and leads to the menu. The count staying
    // at 1 shows that the closed popup does not answer again.
    PressBack();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
}

TEST_F(UITest, BackKeyWalksBackToTheMenuAndQuitsThere) {
    struct Case {
        CanvasGroup* UITest::*from;
    };
    for (const Case c : {Case{&UITest::choose}, Case{&UITest::game}}) {
        screens->changeScreen(this->*c.from, menu, 0);
        Frame();
        PressBack();
        Run(0.5f);
        EXPECT_TRUE(Active(menu));
        EXPECT_FLOAT_EQ(menu->alpha, 1.0f);
        EXPECT_FALSE(Active(this->*c.from));
        EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
        // Checked in each round, so that the quit seen at the end must come from the last press,
        // made on the menu.
        EXPECT_FALSE(platform::Application::QuitRequested());
    }
    PressBack();
    EXPECT_TRUE(platform::Application::QuitRequested());
}

TEST_F(UITest, DuringACrossfadeTheBackKeyActsOnTheIncomingScreen) {
    struct Case {
        CanvasGroup* UITest::*from;
        CanvasGroup* UITest::*to;
        bool quits;
    };
    // From the game screen the second press finds the menu fading in and
    // quits; from the choose screen's way to the game it leaves the game
    // screen for the menu.
    for (const Case c :
         {Case{&UITest::game, &UITest::menu, true}, Case{&UITest::choose, &UITest::game, false}}) {
        // The first case ends with a quit requested while the second expects none, so the rebuild
        // has to clear that state too.
        SetUp();  // a fresh scene for each case
        screens->changeScreen(this->*c.from, nullptr, 0);
        screens->changeScreen(this->*c.to, this->*c.from, 1);
        Run(0.05f);
        PressBack();
        Run(0.5f);
        EXPECT_EQ(platform::Application::QuitRequested(), c.quits);
        EXPECT_TRUE(Active(menu));
        EXPECT_FALSE(Active(choose));
        EXPECT_FALSE(Active(game));
        EXPECT_EQ(GM::scene.Value(), GM::Scene::Start);
    }
}

// The press leads from choose to the menu, where a back press means quit. If the key still counted
// in the following frames, the run of 0.5 s would end in a quit request.
TEST_F(UITest, BackKeyOnlyCountsInTheFrameItGoesDown) {
    screens->changeScreen(choose, menu, 0);
    Frame();
    PressBack();
    Run(0.5f);
    EXPECT_TRUE(Active(menu));
    EXPECT_FALSE(platform::Application::QuitRequested());  // no repeat while frames ran
}

}  // namespace

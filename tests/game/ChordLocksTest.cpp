// The lock badges of the chords mode: shown while a chord is locked in the
// current mode, a tap opens the confirm popup, and only a Finished result
// after the tap unlocks the chord (for that mode, on the disk too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "audio/AudioTestSupport.h"
#include "catalog/RxPopup.h"
#include "game/Chords.h"
#include "game/StringsRig.h"
#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using Guitar::Chords;
using Guitar::GameManager;
using platform::PlayerPrefs;
using Mode = GameManager::Mode;
using Result = ads::AdManager::ShowResult;

class ChordLocksTest : public gametest::StringsRig {
  protected:
    void SetUp() override {
        StringsRig::SetUp();
        platform::Application::SetDataDirOverride(dir.Path());
        PlayerPrefs::ResetRunState();
        platform::Scene& scene = platform::SceneManager::Current();

        popup = scene.CreateObject("Confirm", canvasObject);
        popup->SetActive(false);
        popup->AddComponent<catalog::RxPopup>()->init();
        // Disabled before its first frame: the ads SDK never starts, and
        // the results are published here by hand.
        ads = scene.CreateObject("Ads")->AddComponent<ads::AdManager>();
        ads->SetEnabled(false);
        ASSERT_EQ(ads::AdManager::instance, ads);
        Show();
    }

    void TearDown() override {
        PlayerPrefs::ResetRunState();
        StringsRig::TearDown();
    }

    // A controller (inactive, so not yet created) with a locked Am, a
    // C without a badge and a locked Em on the six-string panel, and a
    // locked "em" and E on the bass panel.
    void Build() {
        platform::Scene& scene = platform::SceneManager::Current();
        modeObject = scene.CreateObject("ChordsMode", canvasObject);
        modeObject->SetActive(false);
        platform::GameObject* six = scene.CreateObject("Chord6", modeObject);
        platform::GameObject* four = scene.CreateObject("Chord4", modeObject);
        mode = modeObject->AddComponent<Chords>();
        mode->chord6Obj = six;
        mode->chord4Obj = four;
        am = ChordButton(six, "Am", true);
        c = ChordButton(six, "C", false);
        em6 = ChordButton(six, "Em", true);
        em4 = ChordButton(four, "em", true);
        e4 = ChordButton(four, "E", true);
        mode->Chord6Buttons = {am, c, em6};
        mode->Chord4Buttons = {em4, e4};
    }

    // Enters the mode (the first time also creates the controller).
    void Enter() {
        modeObject->SetActive(true);
        Frame();
    }
    // Leaves the mode and enters it again.
    void Reenter() {
        modeObject->SetActive(false);
        Enter();
    }

    // A chord button, with a lock badge when `locked`.
    static platform::Button* ChordButton(platform::GameObject* panel, const std::string& label,
                                         bool locked) {
        platform::Button* button = StringsRig::ChordButton(panel, label);
        if (locked) {
            platform::GameObject* badge = platform::SceneManager::Current().CreateObject(
                Chords::LOCK_BUTTON, &button->gameObject());
            badge->AddComponent<platform::RectTransform>();
            badge->AddComponent<platform::Image>();
            badge->AddComponent<platform::Button>();
        }
        return button;
    }

    // A table case's fresh start in the built mode: an empty store, the
    // popup shut, the mode entered again.
    void StartOver() {
        PlayerPrefs::DeleteAll();
        popup->SetActive(false);
        Reenter();
    }

    static platform::GameObject* Badge(const platform::Button* button) {
        return button->gameObject().Child(Chords::LOCK_BUTTON);
    }
    static bool Shown(const platform::Button* button) { return Badge(button)->activeSelf(); }
    static void Tap(const platform::Button* button) {
        Badge(button)->GetComponent<platform::Button>()->Press();
    }

    void Publish(const std::vector<Result>& results) {
        for (Result result : results) ads->_workaround.Publish(result);
    }

    // "<kind>:<value>" of the key's row in the store's file; "absent"
    // without one.
    std::string OnDisk(const std::string& key) const {
        return prefstest::QueryOne(dir / PlayerPrefs::FILE_NAME,
                                   "SELECT coalesce((SELECT kind || ':' || value FROM prefs "
                                   "WHERE key = ?1), 'absent')",
                                   key);
    }

    testutil::TempDir dir;
    platform::GameObject* popup = nullptr;
    ads::AdManager* ads = nullptr;
    platform::GameObject* modeObject = nullptr;
    Chords* mode = nullptr;
    platform::Button* am = nullptr;
    platform::Button* c = nullptr;
    platform::Button* em6 = nullptr;
    platform::Button* em4 = nullptr;
    platform::Button* e4 = nullptr;
};

TEST_F(ChordLocksTest, AtCreationTheBadgeShowsUnlessTheModesKeyHoldsTheInt1) {
    struct Case {
        const char* name;
        Mode mode;
        const char* key;  // null: nothing stored
        prefstest::Stored value;
        bool shown;
    };
    const Case cases[] = {
        {"nothing stored", Mode::Chords, nullptr, 0, true},
        {"0", Mode::Chords, "unlock0em", 0, true},
        {"2", Mode::Chords, "unlock0em", 2, true},
        {"-1", Mode::Chords, "unlock0em", -1, true},
        {"the float 1", Mode::Chords, "unlock0em", 1.0f, true},
        {"the string 1", Mode::Chords, "unlock0em", std::string("1"), true},
        {"1", Mode::Chords, "unlock0em", 1, false},
        {"1 under Melody's key only", Mode::Chords, "unlock1em", 1, true},
        {"Melody, 1", Mode::Melody, "unlock1em", 1, false},
        {"Melody, 1 under Chords' key only", Mode::Melody, "unlock0em", 1, true},
        {"Song, 1", Mode::Song, "unlock2em", 1, false},
        {"Song2, 1", Mode::Song2, "unlock3em", 1, false},
        {"Song2, 1 under Song's key only", Mode::Song2, "unlock2em", 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlayerPrefs::DeleteAll();
        if (k.key) prefstest::Set(k.key, k.value);
        GameManager::mode.Set(k.mode);
        Build();
        Enter();
        // "Em" and "em" both stand for the key of em.
        EXPECT_EQ(Shown(em6), k.shown);
        EXPECT_EQ(Shown(em4), k.shown);
        // Another chord's key is its own.
        EXPECT_TRUE(Shown(am));
        EXPECT_TRUE(Shown(e4));
        platform::GameObject::Destroy(modeObject);
        Frame();
    }
}

TEST_F(ChordLocksTest, FinishedAfterATapStoresTheKeyClosesThePopupAndHidesTheBadge) {
    Build();
    Enter();
    ASSERT_TRUE(Shown(em6));
    Tap(em6);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey("unlock0em"));

    // A watched video: rewarded, then closed.
    Publish({Result::Finished, Result::Skipped});
    Frame();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(Shown(em6));
    EXPECT_EQ(PlayerPrefs::GetInt("unlock0em", 0), 1);
    EXPECT_EQ(OnDisk("unlock0em"), "0:1");
    // Only that chord, only in this mode.
    EXPECT_TRUE(Shown(am));
    EXPECT_FALSE(PlayerPrefs::HasKey("unlock0am"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unlock1em"));

    // Read again at the next activation: both panels' em stay unlocked.
    Reenter();
    EXPECT_FALSE(Shown(em6));
    EXPECT_FALSE(Shown(em4));
    EXPECT_TRUE(Shown(am));
}

TEST_F(ChordLocksTest, AnyOtherFirstResultLeavesTheChordLockedAndALaterTapAsksAgain) {
    // The popup's own buttons first, if any, then results published as the
    // ad manager would.
    enum class Button { None, Close, OK };
    struct Case {
        const char* name;
        Button button;
        std::vector<Result> results;
    };
    const Case cases[] = {
        {"the popup closed", Button::Close, {}},
        {"OK without a video", Button::OK, {}},
        {"Skipped", Button::None, {Result::Skipped}},
        {"Failed", Button::None, {Result::Failed}},
        {"Skipped, then Finished", Button::None, {Result::Skipped, Result::Finished}},
        {"Failed, then Finished", Button::None, {Result::Failed, Result::Finished}},
        {"the popup closed, then Finished", Button::Close, {Result::Finished}},
    };
    Build();
    Enter();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartOver();
        ASSERT_TRUE(Shown(em6));

        Tap(em6);
        ASSERT_TRUE(popup->activeSelf());
        if (k.button == Button::Close) catalog::RxPopup::instance->Close();
        if (k.button == Button::OK) catalog::RxPopup::instance->OK();
        Publish(k.results);
        Frame();
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock0em"));
        EXPECT_TRUE(Shown(em6));
        // The tap's wait ended with its first result: a later Finished is
        // not for it.
        Publish({Result::Finished});
        Frame();
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock0em"));
        EXPECT_TRUE(Shown(em6));

        popup->SetActive(false);
        Tap(em6);
        EXPECT_TRUE(popup->activeSelf());
        Publish({Result::Finished});
        Frame();
        EXPECT_EQ(OnDisk("unlock0em"), "0:1");
        EXPECT_FALSE(Shown(em6));
        EXPECT_FALSE(popup->activeSelf());
    }
}

TEST_F(ChordLocksTest, SeveralTapsBeforeTheResultAreUnlockedByOneFinished) {
    Build();
    Enter();
    for (int i = 0; i < 3; ++i) Tap(em6);
    EXPECT_TRUE(popup->activeSelf());
    Publish({Result::Finished});
    Frame();
    EXPECT_FALSE(Shown(em6));
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(OnDisk("unlock0em"), "0:1");

    // Every waiting tap had its result; none stores again.
    PlayerPrefs::DeleteKey("unlock0em");
    Publish({Result::Finished});
    Frame();
    EXPECT_FALSE(PlayerPrefs::HasKey("unlock0em"));
}

TEST_F(ChordLocksTest, ResultsPublishedBeforeTheTapDoNotCount) {
    struct Case {
        const char* name;
        bool deliveredBeforeTheTap;
    };
    const Case cases[] = {{"delivered before the tap", true},
                          {"still queued for the main thread at the tap", false}};
    Build();
    Enter();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartOver();

        Publish({Result::Finished});
        if (k.deliveredBeforeTheTap) Frame();
        Tap(em6);
        Frame();
        EXPECT_FALSE(PlayerPrefs::HasKey("unlock0em"));
        EXPECT_TRUE(Shown(em6));
        EXPECT_TRUE(popup->activeSelf());

        // Still waiting: the first result after the tap decides.
        Publish({Result::Finished});
        Frame();
        EXPECT_EQ(OnDisk("unlock0em"), "0:1");
        EXPECT_FALSE(Shown(em6));
    }
}

TEST_F(ChordLocksTest, EachModeHasItsOwnLockReadAgainAtEveryActivation) {
    PlayerPrefs::SetInt("unlock0em", 1);
    Build();
    Enter();
    EXPECT_FALSE(Shown(em6));

    GameManager::mode.Set(Mode::Melody);
    Reenter();
    EXPECT_TRUE(Shown(em6));
    EXPECT_TRUE(Shown(em4));
    GameManager::mode.Set(Mode::Chords);
    Reenter();
    EXPECT_FALSE(Shown(em6));
    EXPECT_FALSE(Shown(em4));

    // An unlock in each other mode: each under its own digit.
    struct Case {
        Mode mode;
        const char* key;
    };
    const Case cases[] = {
        {Mode::Melody, "unlock1em"}, {Mode::Song, "unlock2em"}, {Mode::Song2, "unlock3em"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        GameManager::mode.Set(k.mode);
        Reenter();
        ASSERT_TRUE(Shown(em6));
        Tap(em6);
        Publish({Result::Finished});
        Frame();
        EXPECT_FALSE(Shown(em6));
        EXPECT_EQ(OnDisk(k.key), "0:1");
    }
    EXPECT_EQ(prefstest::KeysOnDisk(dir / PlayerPrefs::FILE_NAME),
              "unlock0em,unlock1em,unlock2em,unlock3em");
    for (Mode m : {Mode::Chords, Mode::Melody, Mode::Song, Mode::Song2}) {
        GameManager::mode.Set(m);
        Reenter();
        EXPECT_FALSE(Shown(em6)) << static_cast<int>(m);
        EXPECT_TRUE(Shown(am)) << static_cast<int>(m);
    }
}

TEST_F(ChordLocksTest, TheBassPanelsBadgesUnlockTheirChords) {
    GameManager::guitar.Set(GameManager::Guitar::Bass);
    Build();
    Enter();
    ASSERT_TRUE(mode->chord4Obj->activeSelf());
    ASSERT_TRUE(Shown(e4));
    Tap(e4);
    EXPECT_TRUE(popup->activeSelf());
    Publish({Result::Finished});
    Frame();
    EXPECT_FALSE(Shown(e4));
    EXPECT_EQ(OnDisk("unlock0e"), "0:1");
    EXPECT_TRUE(Shown(em4));

    // The bass's "em" unlocks the six-string panel's "Em" too, shown as
    // soon as that panel is: no second video for the same chord.
    Tap(em4);
    Publish({Result::Finished});
    Frame();
    EXPECT_FALSE(Shown(em4));
    GameManager::guitar.Set(GameManager::Guitar::Acoustic);
    EXPECT_FALSE(Shown(em6));
    EXPECT_EQ(OnDisk("unlock0em"), "0:1");
}

}  // namespace

// Locked items: the state they take from their key when first active, and,
// with the ad manager over the local ads SDK, the way a rewarded video
// unlocks them.
#include "catalog/LockedItem.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalog/CatalogFixture.h"
#include "platform/ads/MobileAds.h"

namespace {

using catalog::LockedItem;
using catalogtest::CountingLocked;
using catalogtest::Item;
using catalogtest::Result;
using platform::AdFillMode;
using platform::AdKind;
using platform::GameObject;
using platform::MobileAds;
using platform::PlayerPrefs;

// Without an ad manager: the start states (a tap still opens the popup).
class LockedItemTest : public catalogtest::CatalogFixture {
  protected:
    // The popup is made here rather than in the tests, so a test that calls TearDown and SetUp for
    // each of its cases gets a new one every time.
    void SetUp() override {
        CatalogFixture::SetUp();
        MakePopup();
    }
};

// Among the values tried, just the exact text "lock" locks the item; "LOCK" and "locked" differ
// from it and start unlocked. The item also writes its state back, so an absent or unknown value
// becomes "unlock" in the store.
TEST_F(LockedItemTest, TheStoredValueDecidesTheStartState) {
    struct Case {
        std::optional<std::string> stored;  // nothing: absent
        bool withLock;
        bool locked;
    };
    const Case cases[] = {
        {"lock", true, true},    {"lock", false, true},        {std::nullopt, true, false},
        {"unlock", true, false}, {"LOCK", true, false},        {"locked", true, false},
        {"", true, false},       {std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored ? "\"" + *c.stored + "\"" : std::string("absent")) +
                     (c.withLock ? " with" : " without") + " lock picture");
        // The framework has already run SetUp once and will run TearDown once at the end, so this
        // reversed order keeps the calls paired and gives each case a new scene and store.
        TearDown();
        SetUp();
        // The value has to be stored before the frame below, in which the item reads it. For the
        // absent cases the key is left unset.
        if (c.stored) PlayerPrefs::SetString("Electric", *c.stored);
        Item& electric = MakeItem("ElectricButton", "Electric", c.withLock);
        // The picture starts the other way round, so the item has to set it.
        if (electric.lock) electric.lock->SetActive(!c.locked);
        Frame();

        EXPECT_EQ(electric.item->locked(), c.locked);
        // With no other ILocked on the object, the item is its own target.
        EXPECT_EQ(electric.item->iLocked, electric.item);
        if (electric.lock) {
            EXPECT_EQ(electric.LockShown(), c.locked);
        }
        // Locking turns off the actions configured on the button, while a listener added from code
        // keeps running. That is why the tap below counts 1 for code in both states, but 0 for
        // configured when locked.
        EXPECT_EQ(electric.button->onClick.ConfiguredEnabled(), !c.locked);
        const std::string expected = c.locked ? "lock" : "unlock";
        EXPECT_EQ(PlayerPrefs::GetString("Electric", "<absent>"), expected);
        // The state has to reach the file as well as the values in memory, with no explicit save
        // by the test.
        EXPECT_EQ(OnDisk("Electric"), expected);

        electric.button->Press();
        EXPECT_EQ(electric.configured, c.locked ? 0 : 1);
        EXPECT_EQ(electric.code, 1);
        EXPECT_EQ(PopupShown(), c.locked);
        Frame();
        // Opening the popup is just a question: the tap and the frame after it leave the stored
        // state as it was.
        EXPECT_EQ(PlayerPrefs::GetString("Electric"), expected);
    }
}

TEST_F(LockedItemTest, AnEmptyKeyIsTheObjectsName) {
    // Rock alone has a stored state, so it starts locked, while Bass starts unlocked and writes
    // its own entry under its object's name.
    PlayerPrefs::SetString("Rock", "lock");
    Item& rock = MakeItem("Rock", "");
    Item& bass = MakeItem("Bass", "");
    Frame();
    EXPECT_EQ(rock.item->key, "Rock");
    EXPECT_TRUE(rock.item->locked());
    EXPECT_TRUE(rock.LockShown());
    EXPECT_EQ(bass.item->key, "Bass");
    EXPECT_FALSE(bass.item->locked());
    EXPECT_EQ(OnDisk("Bass"), "unlock");
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
    EXPECT_EQ(Rows(), "2");
}

// Neither creation under a hidden parent nor activation reads the key; the first frame after
// activation does. Until then the target is null and the button keeps its configured actions.
TEST_F(LockedItemTest, TheStateIsTakenAtTheFirstUpdateAfterActivation) {
    PlayerPrefs::SetString("Bass", "lock");
    GameObject* panel = Scene().CreateObject("Panel");
    // The panel is hidden before the items are put under it, so that they do not become active
    // even for a moment.
    panel->SetActive(false);
    Item& bass = MakeItem("Bass", "Bass", true, panel);
    MakeItem("Rock", "Rock", true, panel);
    Run(0.1);
    EXPECT_EQ(bass.item->iLocked, nullptr);
    EXPECT_FALSE(bass.LockShown());
    EXPECT_TRUE(bass.button->onClick.ConfiguredEnabled());
    // Rock has no stored value, so an entry here would mean that a hidden item had already written
    // its start state.
    EXPECT_FALSE(PlayerPrefs::HasKey("Rock"));

    panel->SetActive(true);
    // These two checks come before any frame, to tell the activation itself from the update that
    // follows it.
    EXPECT_FALSE(bass.LockShown());
    EXPECT_FALSE(PlayerPrefs::HasKey("Rock"));
    Frame();
    EXPECT_TRUE(bass.LockShown());
    EXPECT_FALSE(bass.button->onClick.ConfiguredEnabled());
    EXPECT_EQ(OnDisk("Rock"), "unlock");
    bass.button->Press();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(bass.configured, 0);
}

// When another component on the object implements ILocked, the item asks and changes that one, and
// leaves its own key, picture and button alone.
TEST_F(LockedItemTest, AnotherILockedOnTheObjectIsTheTarget) {
    for (const bool targetLocked : {true, false}) {
        SCOPED_TRACE(targetLocked ? "target locked" : "target unlocked");
        TearDown();
        SetUp();
        // The item's own key says the opposite of the target.
        PlayerPrefs::SetString("Track", targetLocked ? "unlock" : "lock");
        Item& track = MakeItem("Track", "Track");
        // The target is added before the first frame, since that is when the item settles on its
        // iLocked.
        auto* target = track.object->AddComponent<CountingLocked>();
        target->isLocked = targetLocked;
        Frame();

        EXPECT_EQ(track.item->iLocked, target);
        // The start state is passed on as one call: a locked target gets one lock and no unlock,
        // an unlocked one the reverse.
        EXPECT_EQ(target->locks, targetLocked ? 1 : 0);
        EXPECT_EQ(target->unlocks, targetLocked ? 0 : 1);
        // The item itself was neither locked nor unlocked.
        EXPECT_FALSE(track.LockShown());
        EXPECT_TRUE(track.button->onClick.ConfiguredEnabled());
        EXPECT_EQ(OnDisk("Track"), targetLocked ? "unlock" : "lock");
        // Taps ask only while the target is locked.
        track.button->Press();
        EXPECT_EQ(PopupShown(), targetLocked);
        // The configured action runs even with the target locked, because the item did not switch
        // off its own button; the popup opens beside it.
        EXPECT_EQ(track.configured, 1);
    }
}

TEST_F(LockedItemTest, ACloneShowsItsOwnLockPicture) {
    PlayerPrefs::SetString("Rock", "lock");
    Item& original = MakeItem("Rock", "");
    // The original is hidden before its first update, so the copy is taken from an item that has
    // no state yet, and the original's picture stays hidden to the end.
    original.object->SetActive(false);
    GameObject* copy = original.object->Clone();
    auto* copied = copy->GetComponent<LockedItem>();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->lockImage, nullptr);
    // The copied reference has to lead to the clone's own child. If it still led to the original's
    // picture, locking the clone would show the lock on the wrong object.
    EXPECT_EQ(&copied->lockImage->gameObject(), copy->Child("Lock"));
    copy->SetActive(true);
    Frame();
    EXPECT_TRUE(copy->Child("Lock")->activeSelf());
    EXPECT_FALSE(original.LockShown());
}

// With the ad manager, the popup fader, the popup and the click sound.
class LockedItemThreaded : public catalogtest::AdsFixture {
  protected:
    // A locked item "Bass" on a live scene, the first video loaded.
    Item& LockedBass() {
        // The key is stored before the item exists, and the run below covers both the item's first
        // update and the loading of the video.
        PlayerPrefs::SetString("Bass", "lock");
        Item& bass = MakeItem("Bass", "Bass");
        Run(catalogtest::VIDEO_LOADED);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(bass.LockShown());
        EXPECT_TRUE(manager->rewardBasedVideo->IsLoaded());
        return bass;
    }
    // Checks the state, the picture, the file and the button together, since an unlock that went
    // only part of the way would show in just some of them.
    void ExpectStillLocked(const Item& bass) {
        EXPECT_TRUE(bass.item->locked());
        EXPECT_TRUE(bass.LockShown());
        EXPECT_EQ(OnDisk("Bass"), "lock");
        EXPECT_FALSE(bass.button->onClick.ConfiguredEnabled());
    }
};

TEST_F(LockedItemThreaded, ATapPlaysTheClickAndOpensThePopup) {
    Item& bass = LockedBass();
    EXPECT_FALSE(click->isPlaying());
    bass.button->Press();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(bass.configured, 0);
    EXPECT_EQ(bass.code, 1);
}

TEST_F(LockedItemThreaded, ClosingThePopupLeavesItLockedAndTheNextTapAsksAgain) {
    Item& bass = LockedBass();
    bass.button->Press();
    popup->Close();
    // Close fades the popup out, so it needs some time before it counts as hidden.
    Run(0.3);
    EXPECT_FALSE(PopupShown());
    ExpectStillLocked(bass);

    // That tap's wait ended with the close: a reward after it unlocks nothing.
    manager->ShowReward();
    Run(catalogtest::VIDEO_WATCHED);
    ExpectStillLocked(bass);

    // The video above has been played, so another one gets time to load before OK asks for it.
    Run(catalogtest::VIDEO_LOADED);
    bass.button->Press();
    EXPECT_TRUE(PopupShown());
    popup->OK();
    Run(catalogtest::VIDEO_WATCHED);
    EXPECT_FALSE(bass.item->locked());
    EXPECT_EQ(OnDisk("Bass"), "unlock");
}

TEST_F(LockedItemThreaded, AVideoClosedEarlyLeavesItLocked) {
    Item& bass = LockedBass();
    bass.button->Press();
    popup->OK();
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(Shown("Ads/Rewarded"));
    Run(1.0);
    PressPath("Ads/Rewarded/Close");
    Run(0.5);
    EXPECT_FALSE(Shown("Ads/Rewarded"));
    ExpectStillLocked(bass);

    // The wait of the first tap ended with the early close, and a new tap has to ask again instead
    // of staying silent.
    bass.button->Press();
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(bass.configured, 0);
}

TEST_F(LockedItemThreaded, NoVideoToShowLeavesItLocked) {
    // No time has run yet in this test, so the loading tried during the run below finds no video.
    MobileAds::SetFillMode(AdKind::Rewarded, AdFillMode::NoFill);
    PlayerPrefs::SetString("Bass", "lock");
    Item& bass = MakeItem("Bass", "Bass");
    Run(1.0);
    ASSERT_FALSE(manager->rewardBasedVideo->IsLoaded());
    // Recording begins before the tap, so the list holds exactly what OK leads to: one Failed.
    Record();
    bass.button->Press();
    popup->OK();
    Frame();
    EXPECT_EQ(results, (std::vector<Result>{Result::Failed}));
    EXPECT_FALSE(PopupShown());
    ExpectStillLocked(bass);

    bass.button->Press();
    EXPECT_TRUE(PopupShown());
}

TEST_F(LockedItemThreaded, AWatchedVideoUnlocksForGood) {
    Item& bass = LockedBass();
    // Several taps before the result.
    bass.button->Press();
    Frame();
    bass.button->Press();
    bass.button->Press();
    popup->OK();
    Record();
    Run(catalogtest::VIDEO_WATCHED);
    // One watched video publishes two results, Finished and then Skipped for its closing. The
    // first decides, and the Skipped after it must not lock the item again.
    ASSERT_EQ(results, (std::vector<Result>{Result::Finished, Result::Skipped}));

    EXPECT_FALSE(bass.item->locked());
    EXPECT_EQ(PlayerPrefs::GetString("Bass"), "unlock");
    EXPECT_EQ(OnDisk("Bass"), "unlock");
    EXPECT_FALSE(bass.LockShown());
    EXPECT_FALSE(PopupShown());

    bass.button->Press();
    EXPECT_EQ(bass.configured, 1);
    // Three taps before the reward and this one make 4 for the code listener; the configured
    // action ran for this last tap alone.
    EXPECT_EQ(bass.code, 4);
    EXPECT_FALSE(PopupShown());

    // Later results change nothing.
    Run(catalogtest::VIDEO_LOADED);
    manager->ShowReward();
    Run(catalogtest::VIDEO_WATCHED);
    manager->_workaround.Publish(Result::Skipped);
    Frame();
    EXPECT_FALSE(bass.item->locked());
    EXPECT_FALSE(bass.LockShown());
    EXPECT_TRUE(bass.button->onClick.ConfiguredEnabled());
}

// However many taps came before it, one reward must reach the target as a single unlock.
TEST_F(LockedItemThreaded, SeveralTapsBeforeTheRewardUnlockTheTargetOnce) {
    PlayerPrefs::SetString("Track", "lock");
    Item& track = MakeItem("Track", "Track");
    auto* target = track.object->AddComponent<CountingLocked>();
    Run(catalogtest::VIDEO_LOADED);
    // The run above included the first update, which locked the target once; the later check for 1
    // shows that nothing locked it again.
    ASSERT_EQ(target->locks, 1);
    for (int tap = 0; tap < 3; ++tap) {
        track.button->Press();
        Frame();
    }
    popup->OK();
    Run(catalogtest::VIDEO_WATCHED);
    EXPECT_EQ(target->unlocks, 1);
    EXPECT_EQ(target->locks, 1);
    // Unlocked through the target, not through the item's own key.
    EXPECT_EQ(OnDisk("Track"), "lock");

    Run(catalogtest::VIDEO_LOADED);
    track.button->Press();
    EXPECT_FALSE(PopupShown());
    // A second reward with no question open must leave the count at 1.
    manager->ShowReward();
    Run(catalogtest::VIDEO_WATCHED);
    EXPECT_EQ(target->unlocks, 1);
}

TEST_F(LockedItemThreaded, AnItemUnlockedWhileHiddenRunsItsActionsWhenShownAgain) {
    Item& bass = LockedBass();
    bass.button->Press();
    popup->OK();
    // The item's screen goes while the video plays.
    bass.object->SetActive(false);
    Run(catalogtest::VIDEO_WATCHED);
    EXPECT_EQ(OnDisk("Bass"), "unlock");
    EXPECT_FALSE(bass.LockShown());

    bass.object->SetActive(true);
    // This update after showing the item again must find it unlocked and leave its configured
    // actions on for the tap.
    Frame();
    bass.button->Press();
    EXPECT_EQ(bass.configured, 1);
    EXPECT_FALSE(PopupShown());
}

}  // namespace

// Shared pieces of the catalog tests: a fresh engine and key-value store for
// each test, frames on the virtual clock, locked items built the way the game
// screen builds its instrument buttons, and the confirm popup with the ad
// manager over the local ads SDK.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "catalog/ILocked.h"
#include "catalog/LockedItem.h"
#include "catalog/RxPopup.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/RewardBasedVideoAd.h"
#include "platform/app/Application.h"
#include "platform/app/TempDir.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/RunState.h"
#include "ui/PopupManager.h"
#include "ui/UI.h"

namespace catalogtest {

using catalog::LockedItem;
using catalog::RxPopup;
using platform::GameObject;
using platform::PlayerPrefs;
using Result = ads::AdManager::ShowResult;

// Frames that take the local SDK past the load of a video, and a shown
// video past its reward.
inline constexpr double VIDEO_LOADED = platform::MobileAds::DEFAULT_LOAD_DELAY + 0.1;
inline constexpr double VIDEO_WATCHED = platform::MobileAds::DEFAULT_REWARDED_DURATION + 0.1;

// Another ILocked on an item's object: the item's target. Counts the calls
// it gets; Unlock makes it unlocked.
class CountingLocked : public platform::Component, public catalog::ILocked {
  public:
    bool isLocked = true;
    int locks = 0;
    int unlocks = 0;

    bool locked() const override { return isLocked; }
    void Lock() override { ++locks; }
    void Unlock() override {
        ++unlocks;
        isLocked = false;
    }
};

// A button with a scene action and a code listener, an optional lock picture
// on a child (hidden, as the scene leaves it), and the LockedItem.
struct Item {
    GameObject* object = nullptr;
    platform::Button* button = nullptr;
    GameObject* lock = nullptr;  // the lock picture's object; null without one
    LockedItem* item = nullptr;
    int configured = 0;  // presses that ran the scene's action
    int code = 0;        // presses seen by the code listener

    bool LockShown() const { return lock != nullptr && lock->activeSelf(); }
};

class CatalogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset();
        platform::Application::SetDataDirOverride(dir.Path());
        // A table case that starts over reopens the same folder: empty it.
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override { Reset(); }

    void Reset() {
        scenes::ResetRunState();
        _items.clear();
    }

    static platform::Scene& Scene() { return platform::SceneManager::Current(); }

    // A frame of the game; the SDK's events of the frame reach the main
    // thread's queue before the next one.
    void Frame() {
        loop.Frame(1.0f / 60.0f);
        platform::MobileAds::WaitForEvents();
    }
    void Run(double seconds) {
        const double end = platform::Time::unscaledTime + seconds;
        while (platform::Time::unscaledTime + 1e-9 < end) Frame();
    }

    Item& MakeItem(const std::string& name, const std::string& key, bool withLock = true,
                   GameObject* parent = nullptr) {
        Item& made = _items.emplace_back();
        made.object = Scene().CreateObject(name, parent);
        made.object->AddComponent<platform::RectTransform>();
        made.button = made.object->AddComponent<platform::Button>();
        made.button->onClick.AddConfigured([&made] { ++made.configured; });
        made.button->onClick.AddListener([&made] { ++made.code; });
        platform::Image* picture = nullptr;
        if (withLock) {
            made.lock = Scene().CreateObject("Lock", made.object);
            picture = made.lock->AddComponent<platform::Image>();
            made.lock->SetActive(false);
        }
        made.item = made.object->AddComponent<LockedItem>();
        made.item->lockImage = picture;
        made.item->key = key;
        return made;
    }

    // The confirm popup, made the instance, inactive.
    void MakePopup() {
        popupObject = Scene().CreateObject("Popup");
        popupObject->AddComponent<platform::RectTransform>();
        popupGroup = popupObject->AddComponent<platform::CanvasGroup>();
        popup = popupObject->AddComponent<RxPopup>();
        popup->init();
        popupObject->SetActive(false);
    }
    void MakePopupManager() {
        Scene().CreateObject("PopupManager")->AddComponent<ui::PopupManager>();
    }
    bool PopupShown() const { return popupObject->activeSelf(); }

    // The screen controller, with a click sound.
    void MakeClick() {
        GameObject* object = Scene().CreateObject("UI");
        object->AddComponent<ui::UI>();
        click = object->AddComponent<platform::AudioSource>();
        click->SetClip(
            platform::AudioClip::FromSamples("click", 1, 44100, std::vector<float>(44100, 0.1f)));
        ui::UI::instance->clickSnd = click;
    }

    std::filesystem::path StoreFile() const { return dir / PlayerPrefs::FILE_NAME; }
    // The value stored under `key` as the file holds it ("<absent>" without one).
    std::string OnDisk(const std::string& key) const {
        return prefstest::StoredOnDisk(StoreFile(), key);
    }
    std::string Rows() const { return prefstest::RowsOnDisk(StoreFile()); }

    testutil::TempDir dir;
    platform::MainLoop loop;
    GameObject* popupObject = nullptr;
    platform::CanvasGroup* popupGroup = nullptr;
    RxPopup* popup = nullptr;
    platform::AudioSource* click = nullptr;

  private:
    std::list<Item> _items;
};

// With the ad manager over the local ads SDK (its event thread runs from the
// first frame), the popup fader, the popup and the click sound.
class AdsFixture : public CatalogFixture {
  protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        results.clear();
        GameObject* adsObject = Scene().CreateObject("AdManager");
        manager = adsObject->AddComponent<ads::AdManager>();
        manager->bannerIdAndroid = "unit-banner";
        manager->interIdAndroid = "unit-interstitial";
        manager->rewardIdAndroid = "unit-rewarded";
        MakePopupManager();
        MakePopup();
        MakeClick();
    }
    void TearDown() override {
        _recording.Dispose();
        CatalogFixture::TearDown();
    }

    static bool Shown(const char* path) {
        GameObject* object = Scene().FindByPath(path);
        return object != nullptr && object->activeInHierarchy();
    }
    static void PressPath(const char* path) {
        GameObject* object = Scene().FindByPath(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<platform::Button>()->Press();
    }

    // Every result published from now on, as delivered on the main thread.
    void Record() {
        _recording = manager->workaround().Subscribe([this](Result r) { results.push_back(r); });
    }

    ads::AdManager* manager = nullptr;
    std::vector<Result> results;

  private:
    platform::Subscription _recording;
};

}  // namespace catalogtest

// The back key on the game screen of the game scene as laid out, one press at
// a time: whatever popup is open over the screen closes before the screen is
// left. The scene starts the ads SDK's thread and the shared pool, hence
// Threaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameReset.h"
#include "game/GameManager.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/MainLoop.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "ui/UI.h"

namespace {

using namespace platform;
using GM = Guitar::GameManager;

class BackKeySceneThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetWithLayoutOnly();
        // No interstitial to take the presses meant for the game.
        MobileAds::SetFillMode(AdKind::Interstitial, AdFillMode::NoFill);
        ASSERT_TRUE(SceneManager::LoadNow(scenes::GAME));
        Run(0.5f);
    }
    void TearDown() override { gametest::ResetGame(); }

    void Run(float seconds) {
        for (int i = 0; i < std::max(1, static_cast<int>(seconds * 60)); ++i)
            loop.Frame(1.0f / 60.0f);
    }

    // Down in one frame, up in the next, then long enough for any fade.
    void PressBack() {
        _down = true;
        loop.Frame(1.0f / 60.0f);
        _up = true;
        Run(0.5f);
    }

    static GameObject* Find(const std::string& path) {
        return SceneManager::Current().FindByPath(path);
    }
    static bool Active(const std::string& path) {
        GameObject* object = Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object && object->activeInHierarchy();
    }
    static void Press(const std::string& path) {
        GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        object->GetComponent<Button>()->Press();
    }

    // The game screen in `mode`, with the track list that opens over it.
    void EnterGame(GM::Mode mode) {
        ui::UI* ui = ui::UI::instance;
        ui->btnPlay();
        GM::mode.Set(mode);
        Run(0.5f);
        ui->applyChoose();
        Run(0.5f);
        ASSERT_TRUE(Active("Canvas/Game"));
        ASSERT_TRUE(Active("Popups/Tracklist"));
    }

    void ExpectOnTheGameScreen(const char* when) {
        EXPECT_TRUE(Active("Canvas/Game")) << when;
        EXPECT_FALSE(Active("Canvas/Menu")) << when;
        EXPECT_EQ(GM::scene.Value(), GM::Scene::Play) << when;
    }

    void ExpectOnTheMenu(const char* when) {
        EXPECT_TRUE(Active("Canvas/Menu")) << when;
        EXPECT_FALSE(Active("Canvas/Game")) << when;
        EXPECT_EQ(GM::scene.Value(), GM::Scene::Start) << when;
    }

    MainLoop loop{MainLoop::Hooks{[this] {
        EventSystem::BeginFrame();
        if (_down) EventSystem::BackKey(true);
        if (_up) EventSystem::BackKey(false);
        _down = _up = false;
    }}};

  private:
    bool _down = false;
    bool _up = false;
};

// Both song modes open the game screen under the track list: the first
// press closes the list (the track stays chosen), the second leaves for the
// menu. The list opened again with its button goes the same way.
TEST_F(BackKeySceneThreaded, TheTrackListClosesBeforeTheGameScreen) {
    for (const GM::Mode mode : {GM::Mode::Melody, GM::Mode::Song2}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SetUp();  // a fresh scene for each mode
        EnterGame(mode);
        // (The catalog has no song with a backing track yet: the Song
        // mode's list is empty and no track is chosen.)
        const auto track = GM::track.Value();

        PressBack();
        EXPECT_FALSE(Active("Popups/Tracklist"));
        ExpectOnTheGameScreen("after the first press");
        EXPECT_EQ(GM::track.Value(), track);

        Press("Canvas/Game/TopBar/PlayControls/Tracklist");
        Run(0.5f);
        ASSERT_TRUE(Active("Popups/Tracklist"));
        PressBack();
        EXPECT_FALSE(Active("Popups/Tracklist"));
        ExpectOnTheGameScreen("after the list was opened again");

        PressBack();
        ExpectOnTheMenu("after the second press");
    }
}

// The offer of a locked track opens over the list: the presses close the
// offer, then the list, then the screen; the effects panel, opened after,
// closes on its own press too.
TEST_F(BackKeySceneThreaded, TheOfferOverTheListAndTheEffectsPanelCloseOneAPress) {
    EnterGame(GM::Mode::Melody);
    // Scale in A is locked on a fresh install.
    Press("Popups/Tracklist/Panel/List/Content/Row4");
    Run(0.5f);
    ASSERT_TRUE(Active("Popups/ConfirmPopup"));

    PressBack();
    EXPECT_FALSE(Active("Popups/ConfirmPopup"));
    EXPECT_TRUE(Active("Popups/Tracklist"));
    ExpectOnTheGameScreen("after the offer closed");

    PressBack();
    EXPECT_FALSE(Active("Popups/Tracklist"));
    ExpectOnTheGameScreen("after the list closed");

    Press("Canvas/Game/TopBar/Effects");
    Run(0.5f);
    ASSERT_TRUE(Active("Popups/Effects"));
    PressBack();
    EXPECT_FALSE(Active("Popups/Effects"));
    ExpectOnTheGameScreen("after the effects closed");

    PressBack();
    ExpectOnTheMenu("after the last press");
}

}  // namespace

// The game scene built twice in one run: every stream that lives for the
// run has as many subscribers while the second one runs as while the first
// ran, and once the game scene is gone as many as before it was built. A
// subscription a component forgets to end would keep a freed component
// subscribed, and grow with every load.
//
// The scene starts the ads SDK's event thread, hence the suite's name.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "GameReset.h"
#include "catalog/Tracklist.h"
#include "game/GameManager.h"
#include "game/Strings.h"
#include "hub/Play.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/MainLoop.h"
#include "platform/rx/MainThread.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "recording/Recorder.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"
#include "ui/FX.h"
#include "ui/PlayUI.h"
#include "ui/Shell.h"

namespace {

using namespace platform;
using GM = Guitar::GameManager;

// A scene with nothing in it, to leave the game scene by a real load.
constexpr int EMPTY = 9;

struct Stream {
    const char* name;
    std::function<std::size_t()> count;
};

const std::vector<Stream>& RunStreams() {
    static const std::vector<Stream> streams = {
        {"GameManager::scene", [] { return GM::scene.SubscriberCount(); }},
        {"GameManager::guitar", [] { return GM::guitar.SubscriberCount(); }},
        {"GameManager::mode", [] { return GM::mode.SubscriberCount(); }},
        {"GameManager::loaded", [] { return GM::loaded.SubscriberCount(); }},
        {"GameManager::track", [] { return GM::track.SubscriberCount(); }},
        {"Play::state", [] { return playalong::Play::state.SubscriberCount(); }},
        {"Play::re", [] { return playalong::Play::re.SubscriberCount(); }},
        {"Recorder::state", [] { return recording::Recorder::state.SubscriberCount(); }},
        {"FX::tempo", [] { return ui::FX::tempo.SubscriberCount(); }},
        {"Strings::taps", [] { return Guitar::Strings::taps.SubscriberCount(); }},
        {"PlayUI::play", [] { return ui::PlayUI::play.SubscriberCount(); }},
        {"PlayUI::reset", [] { return ui::PlayUI::reset.SubscriberCount(); }},
        {"PlayUI::guitar", [] { return ui::PlayUI::guitar.SubscriberCount(); }},
        {"Tracklist::onEnable", [] { return catalog::Tracklist::onEnable.SubscriberCount(); }},
        {"Tracklist::ok", [] { return catalog::Tracklist::ok.SubscriberCount(); }},
        {"MainThread::OnFrame", [] { return MainThread::OnFrame().SubscriberCount(); }},
    };
    return streams;
}

std::vector<std::size_t> Counts() {
    std::vector<std::size_t> counts;
    for (const Stream& s : RunStreams()) counts.push_back(s.count());
    return counts;
}

class GameSceneReloadThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        gametest::ResetWithLayoutOnly();
        SceneManager::Register(EMPTY, [](Scene&) {});
        // No interstitial over the screens.
        MobileAds::SetFillMode(AdKind::Interstitial, AdFillMode::NoFill);
    }
    void TearDown() override { gametest::ResetGame(); }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) loop.Frame(1.0f / 60.0f);
    }

    // Loads `index` and runs a second of frames: every component has been
    // first active and the ads SDK has loaded.
    void LoadAndRun(int index) {
        ASSERT_TRUE(SceneManager::LoadNow(index));
        Run(1.0f);
    }

    // The game scene, from the menu to the chords mode's game screen.
    void LoadAndPlayChords() {
        LoadAndRun(scenes::GAME);
        for (const char* path :
             {"Canvas/Menu/PlayNow", "Canvas/Choose/Chords", "Canvas/Choose/Apply"}) {
            GameObject* object = SceneManager::Current().FindByPath(path);
            ASSERT_NE(object, nullptr) << path;
            object->GetComponent<Button>()->Press();
            Run(0.3f);
        }
        ASSERT_EQ(GM::scene.Value(), GM::Scene::Play);
    }

    static void ExpectSame(const std::vector<std::size_t>& expected,
                           const std::vector<std::size_t>& actual, const char* when) {
        for (std::size_t i = 0; i < RunStreams().size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << RunStreams()[i].name << ", " << when;
    }

    MainLoop loop;
};

TEST_F(GameSceneReloadThreaded, EveryRunStreamIsBackToItsSubscribersAfterEachLoad) {
    LoadAndRun(EMPTY);
    const std::vector<std::size_t> before = Counts();

    LoadAndPlayChords();
    const std::vector<std::size_t> first = Counts();
    // The scene and its active mode do subscribe: the comparisons below
    // would see a leak.
    EXPECT_GT(first[0], before[0]);
    EXPECT_GT(Guitar::Strings::taps.SubscriberCount(), 0u);

    LoadAndPlayChords();
    ExpectSame(first, Counts(), "the second game scene");

    LoadAndRun(EMPTY);
    ExpectSame(before, Counts(), "after the game scene");
}

// The handlers the scene's components register with the shell go with the
// run: after a reset no slot reaches a component of the freed scene.
TEST_F(GameSceneReloadThreaded, ResetEmptiesTheShellsHandlers) {
    LoadAndPlayChords();
    ASSERT_TRUE(ui::Shell::sceneLoading);
    ASSERT_TRUE(ui::Shell::closePopup);
    ASSERT_TRUE(ui::Shell::closeTracklist);

    gametest::ResetGame();
    EXPECT_FALSE(ui::Shell::sceneLoading);
    EXPECT_FALSE(ui::Shell::closePopup);
    EXPECT_FALSE(ui::Shell::closeTracklist);
}

}  // namespace

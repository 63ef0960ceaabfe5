// The engine and every value of the game that lives for the run, back to
// start-up, with the store of a fresh install, so one test program can build
// and run the game scene again and again. main thread
#pragma once

#include "platform/scene/SceneManager.h"
#include "platform/store/PlayerPrefs.h"
#include "scenes/GameScene.h"
#include "scenes/RunState.h"
#include "scenes/Scenes.h"

namespace gametest {

inline void ResetGame() {
    scenes::ResetRunState();
    // A fresh install's store: the next start of the game seeds it anew.
    platform::PlayerPrefs::DeleteAll();
    platform::PlayerPrefs::ResetRunState();
}

// ResetGame, then the game's scenes registered, the game scene laid out
// without decoding any sample.
inline void ResetWithLayoutOnly() {
    ResetGame();
    scenes::RegisterAll();
    platform::SceneManager::Register(scenes::GAME, [](platform::Scene& scene) {
        scenes::GameSceneSettings settings;
        settings.loadSamples = false;
        scenes::BuildGameScene(scene, settings);
    });
}

}  // namespace gametest

/*
 * Ties each build index to a lambda that calls its scene's builder, with default settings made
 * afresh for every build.
 */
#include "scenes/Scenes.h"

#include "platform/scene/SceneManager.h"
#include "scenes/GameScene.h"
#include "scenes/StartScene.h"

namespace scenes {

void RegisterAll() {
    platform::SceneManager::Register(
        START, [](platform::Scene& scene) { BuildStartScene(scene, StartSceneSettings{}); });
    platform::SceneManager::Register(
        GAME, [](platform::Scene& scene) { BuildGameScene(scene, GameSceneSettings{}); });
}

}  // namespace scenes

#include "scenes/StartScene.h"

#include "platform/scene/SceneManager.h"
#include "scenes/Scenes.h"

namespace scenes {

void StartScene::OnCreate() {
    // Inside a hook a load waits for the end of the frame.
    platform::SceneManager::Load(GAME);
}

void BuildStartScene(platform::Scene& scene) {
    scene.CreateObject("Start")->AddComponent<StartScene>();
}

}  // namespace scenes

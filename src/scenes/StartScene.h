// The start scene (build index 0): one object whose component loads the game
// scene at the end of the first frame. The privacy-policy gate will take its
// place and load the game scene once the policy is accepted. main thread
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace scenes {

class StartScene : public platform::Component {
  protected:
    void OnCreate() override;
};

// Lays out the start scene.
void BuildStartScene(platform::Scene& scene);

}  // namespace scenes

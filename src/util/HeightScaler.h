// Fits one rectangle to the screen height: when first active it sets
// `rect`'s local scale to h / 720 on all three axes, h being the height of
// `canvas`'s rectangle (a canvas 720 units high leaves the scale at 1, one of
// 1080 gives 1.5). Later changes of the canvas size are not followed.
// main thread
#pragma once

#include "platform/scene/Component.h"

namespace platform {
class Canvas;
class RectTransform;
}  // namespace platform

namespace util {

class HeightScaler : public platform::Component {
  public:
    static constexpr float REFERENCE_HEIGHT = 720.0f;

    platform::RectTransform* rect = nullptr;
    platform::Canvas* canvas = nullptr;

  protected:
    void OnFirstActive() override;
};

}  // namespace util

// Gives the plain text label on its own object the Russian text `ru` on a
// Russian system, at creation; on any other system the label keeps the text
// set with the scene. main thread
#pragma once

#include <string>

#include "platform/scene/Component.h"

namespace localization {

class LocalizeText : public platform::Component {
  public:
    // The label's Russian text (scene setting).
    std::string ru;

  protected:
    void OnCreate() override;
};

}  // namespace localization

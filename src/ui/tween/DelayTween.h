// A pause of _time seconds in a Sequenser's sequence; it builds no tween and
// joins as an interval unless the scene says otherwise. main thread
#pragma once

#include "ui/tween/TweenBehaviour.h"

namespace ui {

class DelayTween : public TweenBehaviour {
  public:
    DelayTween() { _addType = AddType::AppendInterval; }
};

}  // namespace ui

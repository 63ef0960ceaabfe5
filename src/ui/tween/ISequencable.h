// What a Sequenser can string into its sequence, and how each piece joins
// it. main thread
#pragma once

#include "platform/tween/Tween.h"

namespace ui {

// How a piece joins a sequence. AppendCallback and Insert add nothing.
enum class AddType { Append = 0, AppendCallback = 1, AppendInterval = 2, Insert = 3, Join = 4 };

class ISequencable {
  public:
    virtual ~ISequencable() = default;

    virtual AddType addType() const = 0;
    // The tween the last BuildTween made, or null.
    virtual platform::TweenPtr tween() const = 0;
    // Seconds it lasts (for an interval, the pause).
    virtual float time() const = 0;
    // Builds the paused tween (or nothing).
    virtual void BuildTween() = 0;
    // Gives the built tween its ease and its start and completion actions.
    virtual void SetUp() = 0;
};

}  // namespace ui

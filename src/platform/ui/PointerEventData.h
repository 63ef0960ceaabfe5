#pragma once

#include "platform/math/Vector.h"

namespace platform {

class GameObject;

// One pointer as the event system tracks it, handed to every handler of an
// event of that pointer. Positions are screen pixels (x right, y down).
// Main thread only; valid during the handler call.
struct PointerEventData {
    static constexpr int MOUSE = -1;

    // MOUSE, or a finger: 0, 1, 2… in the order the fingers went down.
    int pointerId = MOUSE;
    Vec2 position;
    // Where the pointer went down (the last press).
    Vec2 pressPosition;
    // Movement since the previous event of this pointer.
    Vec2 delta;
    // Wheel notches (x right, y away from the user) of a scroll event.
    Vec2 scrollDelta;

    bool pressed = false;
    bool dragging = false;
    // Still a click if released now: down and up on the same object, no drag.
    bool eligibleForClick = false;
    // A pointer-down or potential-drag handler may clear it to start dragging
    // at the first move (sliders, scrollbars).
    bool useDragThreshold = true;

    // The object under the pointer (the raycast's hit), the one that took
    // the press, the one being dragged; nullptr for none.
    GameObject* pointerCurrentRaycast = nullptr;
    GameObject* pointerEnter = nullptr;
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
};

}  // namespace platform

#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UiEvent.h"

namespace platform {

// The pointer entering and leaving its object as events, for code that
// subscribes instead of implementing the handlers (a string view listening
// for fingers sliding onto it). It takes no presses or clicks, so a button
// above still gets them. Main thread only.
class PointerTrigger : public Component, public IPointerEnterHandler, public IPointerExitHandler {
  public:
    UiEvent<const PointerEventData&> onEnter;
    UiEvent<const PointerEventData&> onExit;

    void OnPointerEnter(PointerEventData& data) override { onEnter.Invoke(data); }
    void OnPointerExit(PointerEventData& data) override { onExit.Invoke(data); }
};

}  // namespace platform

#pragma once

#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace platform {

// A control that reports clicks: onClick runs when a pointer goes down and up
// on it (see EventSystem) while the button is active and interactable. The
// scene adds its actions with onClick.AddConfigured, code with AddListener or
// Subscribe (UiEvent.h). Main thread only.
class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    Button() = default;
    Button(const Button& other) = default;

    void OnPointerClick(PointerEventData& data) override;
    // What a click does: onClick, if the button is active and interactable.
    void Press();
};

}  // namespace platform

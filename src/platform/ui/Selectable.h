#pragma once

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

class CloneMap;
class Graphic;

// The base of the controls (Button, Slider, Scrollbar): the interactable
// switch and the colour tint of a target graphic by state. Main thread only.
//
// IsInteractable(): `interactable` is set and no canvas group above (or on
// the object) is non-interactable. A control that is not interactable
// ignores the pointer.
//
// Colour tint (transition ColorTint): the target graphic's tint is, in
// order of precedence, colors.disabled when not interactable, colors.pressed
// while a pointer pressed it, colors.highlighted while a pointer is over it,
// colors.normal otherwise; updated when the state changes and every frame.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
  public:
    enum class Transition { None, ColorTint };
    struct Colors {
        Color normal{1.0f, 1.0f, 1.0f, 1.0f};
        Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Transition transition = Transition::ColorTint;
    Colors colors;

    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    bool IsHighlighted() const { return _hovered; }

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  protected:
    Selectable() = default;
    Selectable(const Selectable& other);

    void OnFrame() override;
    void OnDeactivate() override;
    void OnCloned(const CloneMap& map) override;

    void ApplyTint();

  private:
    bool _hovered = false;
    bool _pressed = false;
};

}  // namespace platform

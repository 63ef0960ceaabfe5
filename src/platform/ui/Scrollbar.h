#pragma once

#include "platform/math/Vector.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SlideDirection.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class CloneMap;
class RectTransform;

// A scroll position 0..1 with a handle whose length is `size` (0..1) of its
// sliding area (the handle's parent rect). Main thread only.
//
// onValueChanged runs on every change of the value by dragging or SetValue;
// SetValueWithoutNotify (what a linked ScrollRect uses) changes it silently.
// Dragging the handle moves it with the pointer; pressing the area outside
// the handle brings the handle's centre to the pointer. BottomToTop: value 0
// puts the handle at the bottom.
class Scrollbar : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    using Direction = SlideDirection;

    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    Scrollbar() = default;
    Scrollbar(const Scrollbar& other) = default;

    float Value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float Size() const { return _size; }
    void SetSize(float size);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;

    void UpdateVisuals();

  protected:
    void OnActivate() override;
    void OnCloned(const CloneMap& map) override;

  private:
    void Set(float v, bool notify);
    RectTransform* Area() const;
    void UpdateDrag(const PointerEventData& data);

    float _value = 0.0f;
    float _size = 0.2f;
    Vec2 _offset;
};

}  // namespace platform

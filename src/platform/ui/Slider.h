#pragma once

#include "platform/math/Vector.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/SlideDirection.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class CloneMap;
class RectTransform;

// A value between minValue and maxValue picked by dragging. Main thread only.
//
// The value is clamped to the range (and rounded with wholeNumbers).
// onValueChanged runs on every change of the value, whoever makes it
// (dragging, SetValue, SetNormalizedValue, a new range); setting the value it
// already has runs nothing; SetValueWithoutNotify changes it silently.
//
// Visuals: fillRect's anchors cover the part from the start to the value,
// handleRect's anchors sit at the value, along `direction` (the other axis is
// stretched). Pressing the track jumps to the pointer; pressing the handle
// keeps the grab offset; dragging follows the pointer, starting at once.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    using Direction = SlideDirection;

    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    Slider() = default;
    Slider(const Slider& other) = default;

    float MinValue() const { return _minValue; }
    void SetMinValue(float v);
    float MaxValue() const { return _maxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);

    float Value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;

    // Places fill and handle for the current value.
    void UpdateVisuals();

  protected:
    void OnActivate() override;
    void OnCloned(const CloneMap& map) override;

  private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    RectTransform* ClickRect() const;
    void UpdateDrag(const PointerEventData& data);

    float _minValue = 0.0f;
    float _maxValue = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
    // The grab point relative to the handle's centre, in ClickRect space.
    Vec2 _offset;
};

}  // namespace platform

#pragma once

// The interfaces a component implements to receive pointer events from the
// EventSystem, which looks for them on the hit object and its ancestors (see
// EventSystem.h). Each is one event; a component may implement any set of
// them. Handlers run on the main thread, during the input stage.

namespace platform {

struct PointerEventData;

class IPointerEnterHandler {
  public:
    virtual void OnPointerEnter(PointerEventData& data) = 0;

  protected:
    ~IPointerEnterHandler() = default;
};

class IPointerExitHandler {
  public:
    virtual void OnPointerExit(PointerEventData& data) = 0;

  protected:
    ~IPointerExitHandler() = default;
};

class IPointerDownHandler {
  public:
    virtual void OnPointerDown(PointerEventData& data) = 0;

  protected:
    ~IPointerDownHandler() = default;
};

class IPointerUpHandler {
  public:
    virtual void OnPointerUp(PointerEventData& data) = 0;

  protected:
    ~IPointerUpHandler() = default;
};

class IPointerClickHandler {
  public:
    virtual void OnPointerClick(PointerEventData& data) = 0;

  protected:
    ~IPointerClickHandler() = default;
};

// Sent to the drag target when the pointer goes down, before any move.
class IInitializePotentialDragHandler {
  public:
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;

  protected:
    ~IInitializePotentialDragHandler() = default;
};

class IBeginDragHandler {
  public:
    virtual void OnBeginDrag(PointerEventData& data) = 0;

  protected:
    ~IBeginDragHandler() = default;
};

class IDragHandler {
  public:
    virtual void OnDrag(PointerEventData& data) = 0;

  protected:
    ~IDragHandler() = default;
};

class IEndDragHandler {
  public:
    virtual void OnEndDrag(PointerEventData& data) = 0;

  protected:
    ~IEndDragHandler() = default;
};

class IScrollHandler {
  public:
    virtual void OnScroll(PointerEventData& data) = 0;

  protected:
    ~IScrollHandler() = default;
};

}  // namespace platform

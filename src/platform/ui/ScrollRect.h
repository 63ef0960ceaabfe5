#pragma once

#include "platform/math/Vector.h"
#include "platform/rx/Subscription.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class CloneMap;
class RectTransform;
class Scrollbar;

// A scroll view: `content` (a child of the viewport, usually) moves under
// the viewport, which clips it (a RectMask is added to the viewport). The
// viewport defaults to the ScrollRect's own object. Main thread only.
//
// Dragging moves the content with the pointer along the enabled axes; the
// mouse wheel moves it by scrollSensitivity canvas units a notch (wheel away
// from the user shows what lies above). Movement is clamped: the content
// always covers the viewport; content smaller than the viewport stays where
// its pivot puts it (a top pivot keeps a short list at the top).
//
// normalizedPosition: 0 at the left / bottom end, 1 at the right / top end,
// per axis. onValueChanged runs with it whenever the content moves. Linked
// scrollbars show the position and size and move the content when dragged.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    static constexpr float DEFAULT_SCROLL_SENSITIVITY = 30.0f;

    RectTransform* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = DEFAULT_SCROLL_SENSITIVITY;
    UiEvent<Vec2> onValueChanged;

    ScrollRect() = default;
    // A copy has no scrollbar links of its own until OnCloned makes them.
    ScrollRect(const ScrollRect& other);

    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport);
    Scrollbar* HorizontalScrollbar() const { return _horizontalScrollbar; }
    void SetHorizontalScrollbar(Scrollbar* scrollbar);
    Scrollbar* VerticalScrollbar() const { return _verticalScrollbar; }
    void SetVerticalScrollbar(Scrollbar* scrollbar);

    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAlong(0, value); }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAlong(1, value); }

    bool IsDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

  protected:
    void OnFirstActive() override;
    void OnFrame() override;
    void OnDeactivate() override;
    void OnCloned(const CloneMap& map) override;

  private:
    struct Bounds {
        Vec2 min;
        Vec2 max;
    };
    // In the content's parent space; content bounds widened to the view's
    // size about the content's pivot where smaller (how clamping sees them).
    bool GetBounds(Bounds& view, Bounds& contentBounds);
    RectTransform* ContentParent() const;
    // The content position after clamping `position`.
    Vec2 Clamped(Vec2 position);
    void MoveContentTo(Vec2 position);
    void SetNormalizedAlong(int axis, float value);
    void UpdateScrollbars();
    void EnsureMask();
    Subscription Link(Scrollbar* scrollbar, int axis);

    RectTransform* _viewport = nullptr;
    Scrollbar* _horizontalScrollbar = nullptr;
    Scrollbar* _verticalScrollbar = nullptr;
    Subscription _horizontalLink;
    Subscription _verticalLink;
    bool _dragging = false;
    Vec2 _pointerStart;
    Vec2 _contentStart;
};

}  // namespace platform

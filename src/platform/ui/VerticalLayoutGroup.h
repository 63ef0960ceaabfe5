#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/TextAnchor.h"

namespace platform {

// Stacks the active children with a RectTransform from the top of this
// object's rect down, in child order. Main thread only.
//
// Each child gets a slot: its own height (or, with childForceExpandHeight,
// its height plus an equal share of the spare height); slots are `spacing`
// apart inside the padding. Without force-expand the stack as a whole sits
// by childAlignment (upper, middle, lower). Across, a child spans the inner
// width when childControlWidth and childForceExpandWidth are both set;
// otherwise it keeps its width and sits by childAlignment (left, centre,
// right). childControlHeight sets each child's height to its slot.
//
// Children are anchored at the top left of the group (anchors set on the
// children, pivots kept) and placed by anchoredPosition. Lays out when
// enabled, every frame while enabled, and on LayoutNow() (also while
// disabled).
class VerticalLayoutGroup : public Component {
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    Padding padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // The children from the bottom up instead (the last child on top).
    bool reverseArrangement = false;

    void LayoutNow();

  protected:
    void OnActivate() override;
    void OnFrame() override;
};

}  // namespace platform

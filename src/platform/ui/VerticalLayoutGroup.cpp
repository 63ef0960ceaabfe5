/*
 * Stacks child rects by measuring them all first, then walking down the slots with a running
 * offset from the top edge. Both hooks go straight to LayoutNow, which reads the group's rect and
 * the children's sizes afresh, so changes are picked up without a dirty flag.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void VerticalLayoutGroup::OnActivate() {
    LayoutNow();
}

void VerticalLayoutGroup::OnFrame() {
    LayoutNow();
}

void VerticalLayoutGroup::LayoutNow() {
    auto* group = dynamic_cast<RectTransform*>(&transform());
    if (!group) return;
    std::vector<RectTransform*> children;
    for (int i = 0; i < gameObject().ChildCount(); ++i) {
        GameObject* child = gameObject().Child(i);
        if (!child->activeSelf()) continue;
        if (auto* rt = dynamic_cast<RectTransform*>(&child->transform())) children.push_back(rt);
    }
    if (children.empty()) return;
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    const Rect area = group->GetRect();
    const AnchorFractions align = FractionsOf(childAlignment);
    const float innerWidth = area.width - padding.left - padding.right;
    const float innerHeight = area.height - padding.top - padding.bottom;

    std::vector<Vec2> sizes;
    // Relies on the early return above: with no children, size() - 1 would wrap round.
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* child : children) {
        sizes.push_back(child->Size());
        total += sizes.back().y;
    }
    const float spare = innerHeight - total;
    float extraEach = 0.0f;
    float y = padding.top;  // down from the top edge
    // Children of 20 and 30 with spacing 10 in an inner height of 100 leave 40 spare, so
    // force-expand makes slots of 40 and 50. With nothing spare the stack starts at the top
    // padding, whatever the alignment, and may run past the bottom.
    if (spare > 0.0f) {
        if (childForceExpandHeight) {
            extraEach = spare / static_cast<float>(children.size());
        } else {
            y += spare * align.fromTop;
        }
    }

    for (std::size_t i = 0; i < children.size(); ++i) {
        RectTransform* child = children[i];
        const float slot = sizes[i].y + extraEach;
        const float height = childControlHeight ? slot : sizes[i].y;
        const float width = childControlWidth && childForceExpandWidth ? innerWidth : sizes[i].x;
        const float x = padding.left + (innerWidth - width) * align.x;
        const float top = y + (slot - height) * align.fromTop;

        const Vec2 pivot = child->Pivot();
        child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        child->SetSizeDelta({width, height});
        // The offset runs from the top-left anchor down to the pivot, so y is negated: top 10,
        // height 40 and pivot.y 0.5 give -30.
        child->SetAnchoredPosition({x + width * pivot.x, -(top + height * (1.0f - pivot.y))});
        y += slot + spacing;
    }
}

}  // namespace platform

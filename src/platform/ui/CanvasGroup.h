#pragma once

#include "platform/scene/Component.h"

namespace platform {

class GameObject;

// Settings for a whole subtree: `alpha` multiplies the alpha of every graphic
// below (groups nest by multiplying); `interactable` false makes the
// selectables below (buttons, sliders, scrollbars) refuse input;
// `blocksRaycasts` false makes the graphics below invisible to raycasts.
// Only an active and enabled group counts. Main thread only.
class CanvasGroup : public Component {
  public:
    static constexpr ComponentKind KIND = ComponentKind::CanvasGroup;
    using KindRoot = CanvasGroup;

    CanvasGroup() : Component(KIND) {}
    CanvasGroup(const CanvasGroup&) = default;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of the groups on `object` and its ancestors.
    static float AlphaFor(const GameObject& object);
    // No group on `object` or its ancestors is non-interactable.
    static bool InteractableFor(const GameObject& object);
    // No group on `object` or its ancestors has blocksRaycasts off.
    static bool BlocksRaycastsFor(const GameObject& object);
};

}  // namespace platform

/*
 * Works out the combined effect of the canvas groups on an object and its ancestors, by one walk
 * up the parents shared by the three queries.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/GameObject.h"

namespace platform {

namespace {

template <class F>
void ForEachGroupUp(const GameObject& object, F&& fn) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (g->isActiveAndEnabled()) fn(*g);
        }
    }
}

}  // namespace

float CanvasGroup::AlphaFor(const GameObject& object) {
    // With no active group this stands; nested groups of 0.5 and 0.5 give 0.25.
    float a = 1.0f;
    ForEachGroupUp(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::InteractableFor(const GameObject& object) {
    bool yes = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) { yes = yes && g.interactable; });
    return yes;
}

bool CanvasGroup::BlocksRaycastsFor(const GameObject& object) {
    bool yes = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) { yes = yes && g.blocksRaycasts; });
    return yes;
}

}  // namespace platform

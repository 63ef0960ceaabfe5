// The base of the tween components: each animates one property of one target
// (or stands for a pause) and plays by itself when enabled, unless a
// Sequenser on the same object plays it within its sequence. main thread
//
// Target rule, for a component looking for a K to animate: `target` itself
// when it is a K; the K on the component's own object when `target` is not
// set; otherwise the K on `target`'s object. Without one no tween is built.
//
// Input: while its tween runs (from its start until it completes or is
// killed), the graphics and canvas groups on `target`'s object that were
// taking input do not; afterwards exactly those take it again. A component
// without `target` blocks nothing. A tween killed before it completes gives
// the input back as well, so a screen left during its entrance has live
// buttons when it is shown again.
//
//   enabled    the own object has a Sequenser: nothing; otherwise build the
//              tween, set it up and play it
//   disabled   kill the tween where it stands
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/UiEvent.h"
#include "ui/tween/ISequencable.h"

namespace platform {
class CanvasGroup;
class Graphic;
}  // namespace platform

namespace ui {

struct Callbacks {
    // Runs when the component's own tween completes.
    platform::UiEvent<> onComplete;
};

class TweenBehaviour : public platform::Component, public ISequencable {
  public:
    // Set with the scene.
    platform::Component* target = nullptr;
    AddType _addType = AddType::Append;
    float _time = 0.3f;
    platform::Ease _ease = platform::DEFAULT_EASE;
    // Jump to the component's origin when the tween is built.
    bool _overrideOrigin = false;
    Callbacks callbacks;

    // The graphics and canvas groups on `target`'s object (empty without
    // `target`), and those of them whose input this component switched off.
    std::vector<platform::Graphic*> graphics;
    std::vector<platform::CanvasGroup*> canvasGroup;
    std::vector<platform::Graphic*> raycastedGraphics;
    std::vector<platform::CanvasGroup*> raycastedCanvasGroup;

    TweenBehaviour() = default;
    TweenBehaviour(const TweenBehaviour& other);
    ~TweenBehaviour() override;

    // false: switch off the input of every graphic and canvas group above
    // that takes it, remembering them; true: give it back to exactly those.
    void reciveRaycast(bool receive);

    AddType addType() const override { return _addType; }
    platform::TweenPtr tween() const override { return _tween; }
    float time() const override { return _time; }
    void BuildTween() override {}
    void SetUp() override;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The K the target rule finds, or null.
    template <class K>
    K* Find() const {
        if (auto* k = dynamic_cast<K*>(target)) return k;
        const platform::GameObject& object = target ? target->gameObject() : gameObject();
        return object.GetComponent<K>();
    }

    // A new tween built by BuildTween: paused, its target this component.
    void Keep(platform::TweenPtr tween);
    void KillTween();

  private:
    void Collect();

    platform::TweenPtr _tween;
    bool _collected = false;
    bool _dying = false;
};

}  // namespace ui

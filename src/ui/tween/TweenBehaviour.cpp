/*
 * Carries a component's tween from building to its end. BuildTween of a subclass passes the tween
 * to Keep, SetUp attaches the ease and callbacks, and Play or a sequence runs it. Those callbacks
 * switch the target's input off at the start and back on at completion or kill.
 */
#include "ui/tween/TweenBehaviour.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "ui/tween/Sequenser.h"

namespace ui {

// The tween and the collected lists stay with the source; the copy gathers its own from its
// target.
TweenBehaviour::TweenBehaviour(const TweenBehaviour& other)
    : platform::Component(other),
      target(other.target),
      _addType(other._addType),
      _time(other._time),
      _ease(other._ease),
      _overrideOrigin(other._overrideOrigin),
      callbacks(other.callbacks) {}

TweenBehaviour::~TweenBehaviour() {
    // The objects whose input was switched off may be gone already (a scene
    // freed as a whole): the kill must not touch them.
    _dying = true;
    KillTween();
}

// Runs once, even when there is no target: graphics added or a target set afterwards are not
// picked up.
void TweenBehaviour::Collect() {
    if (_collected) return;
    _collected = true;
    if (!target) return;
    graphics = target->gameObject().GetComponents<platform::Graphic>();
    canvasGroup = target->gameObject().GetComponents<platform::CanvasGroup>();
}

void TweenBehaviour::OnCreate() {
    Collect();
}

void TweenBehaviour::reciveRaycast(bool receive) {
    if (!receive) {
        raycastedGraphics.clear();
        raycastedCanvasGroup.clear();
        for (platform::Graphic* g : graphics) {
            // Of three graphics with one already off, two are switched off and remembered; the
            // third stays off afterwards.
            if (!g || !g->raycastTarget) continue;
            g->raycastTarget = false;
            raycastedGraphics.push_back(g);
        }
        for (platform::CanvasGroup* cg : canvasGroup) {
            if (!cg || !cg->blocksRaycasts) continue;
            cg->blocksRaycasts = false;
            raycastedCanvasGroup.push_back(cg);
        }
        return;
    }
    for (platform::Graphic* g : raycastedGraphics) g->raycastTarget = true;
    for (platform::CanvasGroup* cg : raycastedCanvasGroup) cg->blocksRaycasts = true;
    // Given back once: a later kill of the same tween changes nothing.
    raycastedGraphics.clear();
    raycastedCanvasGroup.clear();
}

void TweenBehaviour::SetUp() {
    if (!_tween) return;
    _tween->SetEase(_ease);
    _tween->OnStart([this] { reciveRaycast(false); })
        ->OnComplete([this] {
            // Input is back before the onComplete handlers run, so they may change it without
            // being overridden here.
            reciveRaycast(true);
            callbacks.onComplete.Invoke();
        })
        ->OnKill([this] {
            if (!_dying) reciveRaycast(true);
        });
}

// The old tween goes first, so its kill gives the input back before the new one can take it.
// Collecting here covers a build that comes before OnCreate.
void TweenBehaviour::Keep(platform::TweenPtr tween) {
    KillTween();
    Collect();
    if (tween) tween->Pause()->SetTarget(this);
    _tween = std::move(tween);
}

void TweenBehaviour::KillTween() {
    if (_tween && _tween->IsActive()) _tween->Kill();
    _tween.reset();
}

void TweenBehaviour::OnActivate() {
    if (gameObject().GetComponent<Sequenser>()) return;
    BuildTween();
    if (!_tween) return;
    SetUp();
    _tween->Play();
}

void TweenBehaviour::OnDeactivate() {
    KillTween();
}

}  // namespace ui

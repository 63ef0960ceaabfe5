/*
 * Fades popups through their canvas groups, with input blocked until a fade-in completes. Show and
 * Hide both start their tween through FadeGroup, which clears the group's earlier fade, and put
 * the final state change in the completion callback.
 */
#include "ui/PopupManager.h"

#include "hub/GameState.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "util/Alpha.h"

namespace ui {

namespace {

// The fades of one popup carry the popup's group as their target.
platform::TweenPtr FadeGroup(platform::CanvasGroup* cg, float alpha, float seconds) {
    platform::TweenManager::KillTarget(cg);
    return util::Alpha::Fade(cg, alpha, seconds)->SetTarget(cg);
}

}  // namespace

PopupManager::~PopupManager() {
    // The check leaves the pointer alone if another manager has registered since.
    if (instance == this) instance = nullptr;
}

void PopupManager::OnCreate() {
    instance = this;
}

void PopupManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PopupManager::OnFirstActive() {
    _subscriptions.Add(Guitar::GameState::exitPlay.Subscribe([this] { Hide(guitars); }));
}

void PopupManager::Show(platform::CanvasGroup* cg) {
    if (!cg) return;
    cg->interactable = false;
    cg->gameObject().SetActive(true);
    cg->alpha = 0.0f;
    FadeGroup(cg, 1.0f, fade)->OnComplete([cg] { cg->interactable = true; });
}

void PopupManager::Hide(platform::CanvasGroup* cg) {
    // A popup still fading out is active, so a second Hide restarts the fade from the alpha
    // reached.
    if (!cg || !cg->gameObject().activeSelf()) return;
    cg->interactable = false;
    // Deactivating waits for the end of the fade, since the popup would otherwise vanish at once.
    FadeGroup(cg, 0.0f, fade)->OnComplete([cg] { cg->gameObject().SetActive(false); });
}

}  // namespace ui

/*
 * Shows a passing message by running one fade sequence on a panel. The static Show forwards to the
 * registered component, which activates its object, sets the text and replaces any running
 * sequence; the sequence's completion deactivates the object again.
 */
#include "ui/Toast.h"

#include "platform/app/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenSequence.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "util/Alpha.h"

namespace ui {

void Toast::Show(const std::string& message) {
    if (instance == nullptr) {
        platform::Log::Warning("toast: no toast in the scene; message not shown: " + message);
        return;
    }
    instance->ShowToast(message);
}

void Toast::OnCreate() {
    instance = this;
    if (cg != nullptr) cg->alpha = 0.0f;
    gameObject().SetActive(false);
}

void Toast::OnDestroy() {
    // The sequence reaches into this component's panel.
    platform::TweenManager::KillTarget(this);
    if (instance == this) instance = nullptr;
}

Toast::~Toast() {
    // Killing here as well keeps the completion callback, which captures this component, from
    // outliving it when OnDestroy has not run.
    platform::TweenManager::KillTarget(this);
    if (instance == this) instance = nullptr;
}

void Toast::ShowToast(const std::string& msg) {
    gameObject().SetActive(true);
    if (txt != nullptr) txt->text = msg;
    // Stopping without completing leaves the alpha where it is, so the new fade-in continues from
    // there without a jump.
    platform::TweenManager::Kill(FADE_ID, /*complete=*/false);
    if (cg == nullptr) {
        platform::Log::Error("toast: '" + gameObject().Path() + "' has no panel to fade");
        return;
    }
    // With the default times a message takes 0.2 + 1.0 + 0.2 = 1.4 seconds from start to hidden.
    platform::TweenSequence::Create()
        ->Append(util::Alpha::Fade(cg, 1.0f, fadeTime))
        ->AppendInterval(showTime)
        ->Append(util::Alpha::Fade(cg, 0.0f, fadeTime))
        ->SetId(FADE_ID)
        ->SetTarget(this)
        ->SetUnscaled()
        ->OnComplete([this] { gameObject().SetActive(false); });
}

}  // namespace ui

/*
 * Shows the confirm popup and turns the ad manager's next result into a signal or an empty end.
 * Ask() opens the popup and waits; OK() and Close() do not answer it directly but act on the ad
 * manager, whose result stream carries the outcome back. init() must run first, since the static
 * calls work on the instance it sets.
 */
#include "catalog/RxPopup.h"

#include "ads/AdManager.h"
#include "platform/app/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/PopupManager.h"
#include "ui/Shell.h"

namespace catalog {

using Result = ads::AdManager::ShowResult;

namespace {

// Through the popup fader when there is one, at once otherwise.
void Fade(RxPopup& popup, bool show) {
    auto* group = popup.gameObject().GetComponent<platform::CanvasGroup>();
    ui::PopupManager* fader = ui::PopupManager::instance;
    if (!fader || !group) {
        popup.gameObject().SetActive(show);
    } else if (show) {
        fader->Show(group);
    } else {
        fader->Hide(group);
    }
}

}  // namespace

// An older popup going away must not clear a newer one's registration.
RxPopup::~RxPopup() {
    if (instance == this) instance = nullptr;
}

void RxPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RxPopup::init() {
    instance = this;
    // The back key closes whichever popup is the instance while it shows.
    ui::Shell::closePopup = [] {
        RxPopup* popup = instance;
        if (!popup || !popup->gameObject().activeInHierarchy()) return false;
        popup->Close();
        return true;
    };
}

void RxPopup::Show() {
    if (!instance) {
        platform::Log::Warning("confirm popup: none in the scene, nothing to show");
        return;
    }
    Fade(*instance, true);
}

platform::Stream<platform::Signal> RxPopup::Ask() {
    Show();
    if (!ads::AdManager::instance) return platform::Streams::Empty<platform::Signal>();
    // First() stands before Where(): a Skipped result ends this wait, so the Finished of a later
    // request cannot satisfy it.
    return ads::AdManager::instance->workaround()
        .First()
        .Where([](Result result) { return result == Result::Finished; })
        .Select([](Result) { return platform::Signal{}; });
}

void RxPopup::OK() {
    if (ads::AdManager::instance) ads::AdManager::instance->ShowReward();
    gameObject().SetActive(false);
}

void RxPopup::Close() {
    if (ads::AdManager::instance) ads::AdManager::instance->_workaround.Publish(Result::Skipped);
    Fade(*this, false);
}

}  // namespace catalog

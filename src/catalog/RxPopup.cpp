#include "catalog/RxPopup.h"

#include "ads/AdManager.h"
#include "platform/app/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/PopupManager.h"

namespace catalog {

using Result = ads::AdManager::ShowResult;

RxPopup::~RxPopup() {
    if (instance == this) instance = nullptr;
}

void RxPopup::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void RxPopup::init() {
    instance = this;
}

void RxPopup::Show() {
    if (!instance) {
        platform::Log::Warning("confirm popup: none in the scene, nothing to show");
        return;
    }
    auto* group = instance->gameObject().GetComponent<platform::CanvasGroup>();
    if (ui::PopupManager::instance && group)
        ui::PopupManager::instance->Show(group);
    else
        instance->gameObject().SetActive(true);
}

platform::Stream<platform::Signal> RxPopup::Ask() {
    Show();
    if (!ads::AdManager::instance) return platform::Streams::Empty<platform::Signal>();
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
    auto* group = gameObject().GetComponent<platform::CanvasGroup>();
    if (ui::PopupManager::instance && group)
        ui::PopupManager::instance->Hide(group);
    else
        gameObject().SetActive(false);
}

}  // namespace catalog

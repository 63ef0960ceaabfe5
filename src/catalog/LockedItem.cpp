/*
 * Decides on first activation which ILocked holds the state, re-applies that state through its
 * Lock or Unlock, and, while locked, turns button taps into popup requests. The unlock goes
 * through the same target, so a sibling component's own Unlock runs instead of the one here.
 */
#include "catalog/LockedItem.h"

#include "catalog/RxPopup.h"
#include "platform/app/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/GameObject.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/UI.h"

namespace catalog {

// The target and the tap subscription stay unset in a copy, which sets up its own when first
// active.
LockedItem::LockedItem(const LockedItem& other)
    : Component(other), lockImage(other.lockImage), key(other.key) {}

void LockedItem::OnCloned(const platform::CloneMap& map) {
    lockImage = map.Map(lockImage);
}

void LockedItem::OnDestroy() {
    _taps.Dispose();
}

platform::Button* LockedItem::button() const {
    return gameObject().GetComponentInChildren<platform::Button>(true);
}

bool LockedItem::locked() const {
    // The default is the unlocked value, so a key that was never stored reads as unlocked.
    return platform::PlayerPrefs::GetString(key, unlock) == lock;
}

void LockedItem::Lock() {
    if (lockImage) lockImage->gameObject().SetActive(true);
    if (platform::Button* target = button()) target->onClick.SetConfiguredEnabled(false);
}

void LockedItem::Unlock() {
    platform::PlayerPrefs::SetString(key, unlock);
    if (platform::Button* target = button()) target->onClick.SetConfiguredEnabled(true);
    if (lockImage) lockImage->gameObject().SetActive(false);
}

void LockedItem::OnFirstActive() {
    iLocked = this;
    // The first sibling other than this wins; without one the item stays its own target.
    for (ILocked* other : gameObject().GetComponents<ILocked>()) {
        if (other != this) {
            iLocked = other;
            break;
        }
    }
    // Must precede locked(), which reads the key.
    if (key.empty()) key = gameObject().name();
    if (!iLocked->locked()) {
        iLocked->Unlock();
        return;
    }
    iLocked->Lock();
    platform::Button* own = gameObject().GetComponent<platform::Button>();
    if (!own) {
        platform::Log::Warning("locked item \"" + gameObject().Path() +
                               "\": no button on the object, so it cannot be unlocked");
        return;
    }
    // First() ends the stream after one result, so several taps cannot unlock twice.
    _taps = own->onClick.AsStream()
                .SelectMany([this](platform::Signal) {
                    if (ui::UI::instance) ui::UI::instance->Click();
                    RxPopup::offered = {key, 0};
                    return RxPopup::Ask();
                })
                .First()
                .Subscribe([this] { iLocked->Unlock(); });
}

}  // namespace catalog

// Puts a button behind a rewarded video. The item key `key` (the object's
// name when left empty) holds "lock" while it is locked; absent or any other
// value, it is unlocked.
//
//   locked    the lock picture shows, the button's scene actions are off;
//             a tap plays the click and opens the confirm popup, and the
//             first Finished result after a tap unlocks (several taps before
//             a result unlock once)
//   unlocked  the lock picture is hidden, the scene actions run; "unlock" is
//             stored under `key` (at every start of an unlocked item too)
//
// The target whose state drives the item is the other ILocked component on
// the object when there is one (a track item), else the item itself. Nothing
// moves an item back to locked. main thread
#pragma once

#include <string>

#include "catalog/ILocked.h"
#include "catalog/XPrefs.h"
#include "platform/rx/Subscription.h"
#include "platform/scene/Component.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace catalog {

class LockedItem : public platform::Component, public ILocked {
  public:
    // The two stored values of an item key.
    static constexpr const char* lock = XPrefs::ITEM_LOCKED;
    static constexpr const char* unlock = "unlock";

    // ---- configuration (the scene's) ----
    // The lock symbol over the item while it is locked; may be null.
    platform::Image* lockImage = nullptr;
    // The item key; empty: the object's name (set when first active).
    std::string key;

    // The target, chosen when first active; null before.
    ILocked* iLocked = nullptr;

    LockedItem() = default;
    LockedItem(const LockedItem& other);

    // The first button on the item's object or below it, active or not (an
    // unlock can arrive while the item's screen is hidden); null without one.
    platform::Button* button() const;

    bool locked() const override;
    void Lock() override;
    void Unlock() override;

  protected:
    void OnFirstActive() override;
    void OnDestroy() override;
    void OnCloned(const platform::CloneMap& map) override;

  private:
    // Taps while locked, until the first Finished.
    platform::Subscription _taps;
};

}  // namespace catalog

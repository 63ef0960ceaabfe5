/*
 * A row's lock state is read from and stored under its track's key, shown through the icon, and
 * turned into a selectable button by Unlock.
 */
#include "catalog/MelodyItem.h"

#include "catalog/Tracklist.h"
#include "catalog/XPrefs.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UI.h"

namespace catalog {

// The track and _selectable keep their defaults, so a copy's own Unlock adds a listener bound to
// the copy.
MelodyItem::MelodyItem(const MelodyItem& other)
    : Component(other),
      ILocked(other),
      button(other.button),
      iconImage(other.iconImage),
      nameText(other.nameText) {}

void MelodyItem::OnCloned(const platform::CloneMap& map) {
    button = map.Map(button);
    iconImage = map.Map(iconImage);
    nameText = map.Map(nameText);
}

bool MelodyItem::locked() const {
    // A free track is never locked, whatever its key says.
    if (!track || track->unlocked) return false;
    return XPrefs::IsTrackLocked(track->lockKey);
}

void MelodyItem::Lock() {
    if (iconImage) iconImage->sprite = Tracklist::locked();
}

void MelodyItem::Unlock() {
    // Own songs have no key: nothing of theirs is stored.
    if (track && !track->lockKey.empty()) XPrefs::OpenTrack(track->lockKey);
    // Unlocking the row already selected must not reset its icon to idle.
    if (iconImage && iconImage->sprite != Tracklist::selected()) {
        iconImage->sprite = Tracklist::idle();
    }
    if (!button || _selectable) return;
    _selectable = true;
    button->onClick.AddListener([this] {
        if (ui::UI::instance) ui::UI::instance->Click();
        Tracklist::SelectTrack(this);
    });
}

}  // namespace catalog

// One row of the track list, made from the list's row template: the track's
// name and an icon whose picture is the row's state.
//
//   locked    the list's locked icon; a tap goes to the rewarded unlock of
//             the LockedItem beside it
//   idle      the idle icon; a tap plays the click and selects the row
//   selected  the selected icon; its track is the current track
//
// As the ILocked target of the LockedItem on the same object it reads and
// stores the track's key: locked while the track is not free and its key
// says so (XPrefs::IsTrackLocked); Unlock stores the key as open, for free
// tracks too. main thread
#pragma once

#include <memory>

#include "catalog/ILocked.h"
#include "hub/Track.h"
#include "platform/scene/Component.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace catalog {

class MelodyItem : public platform::Component, public ILocked {
  public:
    // ---- configuration (the template's) ----
    platform::Button* button = nullptr;
    platform::Image* iconImage = nullptr;
    platform::Text* nameText = nullptr;

    // The entry the row stands for; set when the row is made.
    std::shared_ptr<Guitar::Track> track;

    MelodyItem() = default;
    // A copy has the configuration and no track; its tap action comes with
    // its own Unlock.
    MelodyItem(const MelodyItem& other);

    // False without a track.
    bool locked() const override;
    // The locked icon.
    void Lock() override;
    // Stores the track's key as open, the idle icon unless the row is
    // selected, and from now on a tap selects the row (added once however
    // often it is called).
    void Unlock() override;

  protected:
    void OnCloned(const platform::CloneMap& map) override;

  private:
    bool _selectable = false;
};

}  // namespace catalog

// The track list of the two song modes: a popup with one row per catalog
// track that suits the instrument and mode, the selected one marked, locked
// ones behind a rewarded video. Selecting a row makes its track the game's
// current track (GameState::track), which loads its song.
//
// One component in the game scene, on an object that stays active for the
// run (the popup `go` itself comes and goes); it registers itself as
// `instance` at creation. At creation, for the component's life:
//
//   visibility  a track mode on the play screen shows `go` through the popup
//               fader (again at each change of mode or scene while it holds);
//               anything else hides it when it is showing
//   rebuild     the rows are made anew once instrument and a track mode are
//               known, at every instrument change in a track mode and at
//               every change into a track mode (OnInstrumentChange)
//
// When first active: each entry to the play screen in a track mode calls
// SetFirst.
//
// Rows: guitars in the Melody mode get the guitar tracks without a backing
// clip, in Song2 those with one; the bass gets every bass track; in
// ascending `index` (equal indexes keep the catalog's order). SetFirst
// selects the first row whatever its lock state, so a locked first track is
// still the current track. With no row at all nothing is selected and the
// current track is cleared, so no song of another list stays selected.
//
// Own songs (OwnSongs) follow the catalog's rows in the Melody mode, for
// every instrument, free. With `listOwnSongs` set, the list reads their
// folders on the thread pool at creation; rows for them are added when the
// listing arrives (after any rows shown then, with no change of selection)
// and at every rebuild after. `leftOutText` tells how many files were left
// out (empty when none).
//
// main thread
#pragma once

#include <memory>
#include <vector>

#include "catalog/OwnSongs.h"
#include "catalog/Tracks.h"
#include "hub/GameState.h"
#include "platform/rx/Rx.h"
#include "platform/rx/SubscriptionBag.h"
#include "platform/scene/Component.h"

namespace platform {
class CanvasGroup;
class GameObject;
class Scrollbar;
class ScrollRect;
class Sprite;
class Text;
class Transform;
}  // namespace platform

namespace catalog {

class MelodyItem;

class Tracklist : public platform::Component {
  public:
    using Mode = Guitar::GameState::Mode;

    // The live list; null before its creation and after it is gone.
    static inline Tracklist* instance = nullptr;
    // The list's popup was activated (each time `go` becomes active).
    static inline platform::EventStream<platform::Signal> onEnable;
    // The list's confirm button was pressed (OK()).
    static inline platform::EventStream<platform::Signal> ok;

    // Back to the start of the run (tests and fresh runs): no instance, no
    // subscriber on either stream.
    static void ResetRunState() {
        instance = nullptr;
        onEnable.Clear();
        ok.Clear();
    }

    // ---- configuration (the scene's) ----
    platform::Scrollbar* scrollbar = nullptr;
    platform::ScrollRect* scrollRect = nullptr;
    // The list's popup, with its CanvasGroup.
    platform::GameObject* go = nullptr;
    // The row template (inactive; a MelodyItem and a LockedItem on it) and
    // where rows are made.
    platform::GameObject* trackTemplate = nullptr;
    platform::Transform* trackParent = nullptr;
    // The catalog.
    Tracks tracks;
    // Read the own songs' folders at creation.
    bool listOwnSongs = false;
    // Tells how many own song files were left out (may be null).
    platform::Text* leftOutText = nullptr;
    // The rows' icons.
    std::shared_ptr<platform::Sprite> _locked;
    std::shared_ptr<platform::Sprite> _selected;
    std::shared_ptr<platform::Sprite> _idle;

    // The rows shown now, in display order.
    std::vector<MelodyItem*> melodyItemList;
    // The own songs, once listed.
    OwnSongs::Listing ownSongs;

    Tracklist() = default;
    // A copy holds the configuration, no rows and no subscriptions.
    Tracklist(const Tracklist& other);
    ~Tracklist() override;

    // The live list's icons (null without a list).
    static std::shared_ptr<platform::Sprite> locked();
    static std::shared_ptr<platform::Sprite> selected();
    static std::shared_ptr<platform::Sprite> idle();

    // False for Chords, true for the track modes.
    static bool isEnableInMode(Mode mode);

    // Destroys the rows and makes those of the current instrument and mode,
    // then SetFirst().
    void OnInstrumentChange();
    // The list scrolled to the top, its first row selected, and the
    // play-along reset (publishing Play::re once it is).
    void SetFirst();
    // The row's track becomes the current track; the row shows selected and
    // the one selected before idle. Null: nothing.
    static void SelectTrack(MelodyItem* item);
    // The confirm button: publishes on `ok`.
    void OK();
    // Hides the list's popup through the popup fader (at once without one),
    // the selected track kept and nothing published on `ok`; the back key
    // calls it while the popup is active (ui::Shell::closeTracklist,
    // registered at creation).
    void Close();
    // One row for `track` at the end of the list (its LockedItem starts on
    // the next frame).
    void MakeAndAddToTrackList(const std::shared_ptr<Guitar::Track>& track);

    // Takes a listing of own songs: its rows follow those shown when the
    // mode is Melody, and `leftOutText` tells its count of files left out.
    void SetOwnSongs(OwnSongs::Listing listing);
    // The text of a count of files left out, in the system's language; empty
    // for 0.
    static std::string LeftOutText(int count);
    // The row text of an own song: its name, and a note when its part holds
    // more notes than play.
    static std::string OwnSongText(const OwnSongs::Song& song);

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    platform::CanvasGroup* Group() const;
    void AddOwnRows();

    platform::SubscriptionBag _wiring;
};

}  // namespace catalog

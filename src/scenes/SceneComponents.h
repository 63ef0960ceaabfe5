// Small components of the game scene's own: behaviour that belongs to the
// layout rather than to a subsystem. main thread
#pragma once

#include <memory>
#include <vector>

#include "platform/rx/Subscription.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioClip;
class Image;
class Sprite;
}  // namespace platform

namespace Midi {
class Sound;
}

namespace catalog {
class Tracks;
}

namespace scenes {

// Decodes the clips of an instrument's sample bank the first time that
// instrument is chosen, before anyone else hears of the choice: at its
// creation it subscribes to GameManager::guitar, ahead of the hub (which
// subscribes when first active), so the hub's switch of the bank and its
// decoding of the song's notes find every clip loaded. The clips of one bank
// decode in parallel on the shared pool; the main thread waits for them
// (about a twentieth of a second). A clip that fails to decode is logged by
// the clip and stays silent; the game goes on.
class SampleLoader : public platform::Component {
  public:
    // The banks whose clips it loads (the scene's).
    std::vector<Midi::Sound*> banks;

    // Decodes every clip of `clips` that is not loaded yet, in parallel on
    // the shared pool, and returns when all are done. Not on a pool worker.
    static void LoadAll(const std::vector<std::shared_ptr<platform::AudioClip>>& clips);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    platform::Subscription _guitar;
};

// The pictures of the play screen's strings for the instrument in force:
// the bass's four strings are all thick wound strings; a guitar's three
// lowest are wound and its three highest plain.
class StringPictures : public platform::Component {
  public:
    // The strings' pictures, lowest string first (the scene's).
    std::vector<platform::Image*> pictures;
    std::shared_ptr<platform::Sprite> wound;
    std::shared_ptr<platform::Sprite> plain;
    std::shared_ptr<platform::Sprite> bass;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    platform::Subscription _guitar;
};

// The view of the song modes' track: its object is active exactly while the
// mode is not Chords (the current mode at once), so whatever it carries, the
// play-along engine with it, sleeps in the Chords mode. It takes effect from
// the object's first activation in hierarchy: add it first on its object, so
// that in the Chords mode the object's other components are never woken.
class SongModesView : public platform::Component {
  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    platform::Subscription _mode;
};

// The song a song mode opens with while no track has been chosen: on each
// entry to the game screen in a mode other than Chords with
// GameManager::track empty, the track becomes the first entry of the
// catalog's guitar list (the hub turns the instrument to acoustic on the
// same entry). The catalog is read on the first such entry; an empty one
// leaves the track empty (its faults are logged by the catalog).
class FirstTrack : public platform::Component {
  public:
    FirstTrack();
    ~FirstTrack() override;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    std::unique_ptr<catalog::Tracks> _catalog;
    platform::Subscription _play;
};

}  // namespace scenes

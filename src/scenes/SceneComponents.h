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

namespace scenes {

// Decodes the clips of an instrument's sample bank the first time that
// instrument is chosen, before anyone else hears of the choice: at its
// creation it subscribes to GameManager::guitar, ahead of the hub (which
// subscribes when first active), so the hub's switch of the bank finds every
// clip loaded or loading. The clips decode in parallel on the shared pool
// while the game goes on; a note asked for before its clip is done waits for
// that clip alone (Sound::LoadSample). Decodes that no worker has begun when
// the loader is destroyed (the scene unloads, the game quits) are called off,
// their clips back to Unloaded, so nothing waits for a whole bank. The banks
// of the other instruments let their samples go once the mixer has no voice
// of theirs left (MIDIPlayer::WhenSilent), so only the instrument in use
// keeps its notes decoded; choosing another loads it anew. A clip
// that fails to decode is logged by the clip and stays silent; the game goes
// on.
class SampleLoader : public platform::Component {
  public:
    // The banks whose clips it loads (the scene's).
    std::vector<Midi::Sound*> banks;

    ~SampleLoader() override;

    // Reserves the load of every clip of `clips` that is Unloaded and hands
    // each to a worker of the shared pool; returns at once.
    void LoadAll(const std::vector<std::shared_ptr<platform::AudioClip>>& clips);
    // Calls off the loads it reserved that no worker (or reader) has begun.
    void CancelPending();

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    platform::Subscription _guitar;
    // The clips whose loads it reserved, as of the last LoadAll (some may
    // have ended since).
    std::vector<std::shared_ptr<platform::AudioClip>> _reserved;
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

// Keeps a scroll view's content as tall as the children it stacks, so a list
// whose rows are made at run time scrolls exactly as far as it is long: each
// frame the content's height becomes the heights of its active children,
// `spacing` apart, plus `padding` above and below, and never less than
// `minHeight` (the view's own height, so a short list stays at the top).
// The content is anchored at its parent's top with its pivot there.
class ContentHeight : public platform::Component {
  public:
    float spacing = 0.0f;
    float padding = 0.0f;
    float minHeight = 0.0f;

    // The height the children need now.
    float Needed() const;

  protected:
    void OnFrame() override;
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

}  // namespace scenes

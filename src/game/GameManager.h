// The shared state of the game: which screen is shown, which instrument and
// mode are chosen, which track is selected and which song has finished
// loading. Screens and modes set these values and subscribe to them; nothing
// else is passed between subsystems.
//
// All state is static and lives for the run; the component exists once in
// the game scene and registers itself as `instance` at creation.
//
// Threads: every value is set and observed on the main thread. The one
// exception is isBassWorkaround(), which any thread may call (the audio
// thread asks it for a scheduled note's string).
#pragma once

#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

#include "game/Track.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace Midi {
class MIDIPlayer;
class Sound;
}  // namespace Midi

namespace platform {
class Image;
}

namespace ui {
class UI;
}

namespace catalog {
class RxPopup;
}

namespace Guitar {

class GameManager : public platform::Component {
  public:
    // The numeric values are persisted inside chord keys: never renumber.
    enum class Scene : int { Start = 0, Select = 1, Play = 2 };
    enum class Guitar : int { Acoustic = 0, Bass = 1, Electro = 2, Rock = 3 };
    enum class Mode : int { Chords = 0, Melody = 1, Song = 2, Song2 = 3 };

    // The hub of the game scene; null before its creation and after it is
    // destroyed.
    static inline GameManager* instance = nullptr;

    static inline platform::ObservableValue<Scene> scene{Scene::Start};
    static inline platform::ObservableValue<Guitar> guitar{Guitar::Acoustic};
    static inline platform::ObservableValue<Mode> mode{Mode::Chords};
    // The mixer once a song has loaded (published with a forced
    // notification); null until the first load.
    static inline platform::ObservableValue<Midi::MIDIPlayer*> loaded{nullptr};
    // The selected catalog entry; null until the track list selects one.
    static inline platform::ObservableValue<std::shared_ptr<Track>> track{nullptr};

    // `scene` filtered to Play / to every other value, as signals. Both are
    // shared: one subscription to `scene` serves all their subscribers; it is
    // made when the first subscriber arrives and so also delivers the current
    // scene once.
    static platform::Stream<platform::Signal> SceneSignal(bool play) {
        return scene.AsStream()
            .Where([play](Scene s) { return (s == Scene::Play) == play; })
            .Select([](Scene) { return platform::Signal{}; })
            .Share();
    }
    static inline platform::Stream<platform::Signal> onPlay = SceneSignal(true);
    static inline platform::Stream<platform::Signal> exitPlay = SceneSignal(false);

    // Back to the start of the run (tests and fresh runs, main thread): no
    // instance, every value at its start-up value, and no subscriber left
    // but the class's own (the thread mirror, and onPlay / exitPlay made
    // anew).
    static void ResetRunState() {
        instance = nullptr;
        scene.Clear();
        guitar.Clear();
        mode.Clear();
        loaded.Clear();
        track.Clear();
        scene.Set(Scene::Start);
        guitar.Set(Guitar::Acoustic);
        mode.Set(Mode::Chords);
        loaded.Set(nullptr);
        track.Set(nullptr);
        onPlay = SceneSignal(true);
        exitPlay = SceneSignal(false);
        _guitarMirror = MirrorGuitar();
    }

    // True while `guitar` is Bass; follows `guitar` at every read. any thread
    static bool isBassWorkaround() { return _guitarNow.load() == Guitar::Bass; }

    // ---- configuration (the scene's) ----
    // The four sample banks, one per instrument (each names its own in
    // `guitar`); the first one of the chosen instrument becomes the active
    // bank.
    std::vector<Midi::Sound*> soundList;
    // The full-screen background; shows the active bank's picture.
    platform::Image* background = nullptr;
    // The screen controller, initialised at creation.
    ui::UI* ui = nullptr;
    // The confirm popup of the rewarded unlock, made its `instance` at
    // creation.
    catalog::RxPopup* rxPopup = nullptr;

    GameManager() = default;
    ~GameManager() override;

  protected:
    // Display settings (the screen never sleeps, 60 frames a second),
    // `instance`, ui->init(), rxPopup->init(), then the first-run setup of
    // the stored keys (XPrefs::Init), before anything reads a lock.
    void OnCreate() override;
    // The wiring of the hub's own values, for the hub's life, in this order:
    //   1. instrument (previous, current), starting from (Acoustic, current):
    //      the current instrument's bank becomes MIDIPlayer::inst, the
    //      background shows its picture, and unless either instrument is
    //      Bass the new bank decodes the loaded song's notes;
    //   2. mode: MIDIPlayer::song2 := (mode is Song2);
    //   3. each selected track with a MIDI file: parsed twice here, folded
    //      and timed on a pool thread (MIDIPlayer::LoadMidiNMT), then back
    //      here its notes are decoded and `loaded` is set with a forced
    //      notification;
    //   4. the track list opening, an instrument change on the game screen
    //      and leaving the game screen each cancel a recording;
    //   5. entering the game screen sets `guitar` to Acoustic.
    // A track that cannot be parsed or timed is logged once, naming it,
    // and the previous song stays; an instrument without a bank in
    // `soundList` is logged once and the active bank stays.
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    struct PendingLoad {
        std::shared_ptr<bool> done;
        platform::Subscription work;
    };

    void SwitchInstrument(Guitar previous, Guitar current);
    void LoadTrack(const std::shared_ptr<Track>& track);
    void Unwire();

    platform::SubscriptionBag _wiring;
    std::vector<PendingLoad> _loads;
    std::bitset<4> _reportedNoBank;

    // `guitar` as the other threads see it. It is kept by a subscription made
    // with the class, ahead of every other subscriber, so it changes inside
    // Set before anyone is told of the new value.
    static inline std::atomic<Guitar> _guitarNow{Guitar::Acoustic};
    static platform::Subscription MirrorGuitar() {
        return guitar.Subscribe([](Guitar g) { _guitarNow.store(g); });
    }
    static inline platform::Subscription _guitarMirror = MirrorGuitar();
};

}  // namespace Guitar

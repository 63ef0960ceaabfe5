// The shared state of the game: which screen is shown, which instrument and
// mode are chosen, which track is selected and which song has finished
// loading. Screens and modes set these values and subscribe to them; nothing
// else is passed between subsystems.
//
// The values live here, below the screens, so that the shell UI can read and
// set them while the hub's start-up wiring (GameManager, which inherits all
// of them, so GameManager::scene is this `scene`) sits above the shell, the
// catalog and the modes it ties together. All state is static and lives for
// the run.
//
// Threads: every value is set and observed on the main thread. The one
// exception is isBassWorkaround(), which any thread may call (the audio
// thread asks it for a scheduled note's string).
#pragma once

#include <memory>

#include "audio/GStringsExtensions.h"
#include "audio/Instrument.h"
#include "hub/Track.h"
#include "platform/rx/Rx.h"

namespace Midi {
class MIDIPlayer;
}

namespace Guitar {

class GameManager;

class GameState {
  public:
    // The numeric values are persisted inside chord keys: never renumber.
    enum class Scene : int { Start = 0, Select = 1, Play = 2 };
    using Guitar = Midi::Instrument;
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
    // but the class's own (the audio engine's mirror of the instrument, and
    // onPlay / exitPlay made anew).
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
    static bool isBassWorkaround() { return GStrings::Extensions::instrument() == Guitar::Bass; }

  protected:
    GameState() = default;

  private:
    // `guitar` as the other threads see it: the audio engine is told each
    // change. It is kept by a subscription made with the class, ahead of
    // every other subscriber, so it changes inside Set before anyone is told
    // of the new value.
    static platform::Subscription MirrorGuitar() {
        return guitar.Subscribe([](Guitar g) { GStrings::Extensions::SetInstrument(g); });
    }
    static inline platform::Subscription _guitarMirror = MirrorGuitar();
};

}  // namespace Guitar

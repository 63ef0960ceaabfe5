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
#include <memory>

#include "game/Track.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace Midi {
class MIDIPlayer;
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
    static inline platform::Stream<platform::Signal> onPlay =
        scene.AsStream()
            .Where([](Scene s) { return s == Scene::Play; })
            .Select([](Scene) { return platform::Signal{}; })
            .Share();
    static inline platform::Stream<platform::Signal> exitPlay =
        scene.AsStream()
            .Where([](Scene s) { return s != Scene::Play; })
            .Select([](Scene) { return platform::Signal{}; })
            .Share();

    // True while `guitar` is Bass; follows `guitar` at every read. any thread
    static bool isBassWorkaround() { return _guitarNow.load() == Guitar::Bass; }

    ~GameManager() override {
        if (instance == this) instance = nullptr;
    }

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

  private:
    // `guitar` as the other threads see it. It is kept by a subscription made
    // with the class, ahead of every other subscriber, so it changes inside
    // Set before anyone is told of the new value.
    static inline std::atomic<Guitar> _guitarNow{Guitar::Acoustic};
    static inline platform::Subscription _guitarMirror =
        guitar.Subscribe([](Guitar g) { _guitarNow.store(g); });
};

}  // namespace Guitar

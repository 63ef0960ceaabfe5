// The game screen's play controls and the three streams on which their
// presses are published. The streams exist for the whole run, before any
// control or mode is built: the controls publish, the play-along engine, its
// modes and the start-up wiring subscribe. A stream keeps no value: a
// subscriber hears only presses made after it subscribed. main thread
//
// The component (one on the game screen) owns the controls the song modes
// use. When first active, for its whole life:
//   - the play/pause button's image shows `pauseSprite` while the play-along
//     state is Play and `playSprite` otherwise, from the first state change
//     on (the sprite laid out with the scene shows until then);
//   - `_play`, `traclkist` and `repeat` are hidden in the Chords mode and
//     shown in every other mode (the current mode at once).
#pragma once

#include <memory>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Sprite;
}  // namespace platform

namespace ui {

class PlayUI : public platform::Component {
  public:
    // The play/pause button was pressed.
    static inline platform::EventStream<platform::Signal> play;
    // The reset button was pressed.
    static inline platform::EventStream<platform::Signal> reset;
    // An instrument was changed on the game screen (after that change's step
    // of interstitial pacing).
    static inline platform::EventStream<platform::Signal> guitar;
    // Back to the start of the run (tests and fresh runs): no subscriber on
    // any of the three.
    static void ResetRunState() {
        play.Clear();
        reset.Clear();
        guitar.Clear();
    }

    // The play/pause button (an object with a Button and its Image).
    platform::GameObject* _play = nullptr;
    // The track-list control and the repeat control.
    platform::GameObject* traclkist = nullptr;
    platform::GameObject* repeat = nullptr;
    std::shared_ptr<platform::Sprite> playSprite;
    std::shared_ptr<platform::Sprite> pauseSprite;

    // Button actions: publish on `play` / `reset`.
    void Play();
    void Reset();
    // An instrument button of the game screen: one step of interstitial
    // pacing (Shell::sceneLoading), then publish on `guitar`.
    void GuitarChange();

  protected:
    void OnFirstActive() override;

  private:
    platform::SubscriptionBag _subscriptions;
};

}  // namespace ui

// The game screen's play controls and the three streams on which their
// presses are published. The streams exist for the whole run, before any
// control or mode is built: the controls publish, the play-along engine, its
// modes and the start-up wiring subscribe. A stream keeps no value: a
// subscriber hears only presses made after it subscribed. main thread
#pragma once

#include "platform/rx/Rx.h"

namespace ui {

class PlayUI {
  public:
    // The play/pause button was pressed.
    static inline platform::EventStream<platform::Signal> play;
    // The reset button was pressed.
    static inline platform::EventStream<platform::Signal> reset;
    // An instrument was changed on the game screen (after that change's step
    // of interstitial pacing).
    static inline platform::EventStream<platform::Signal> guitar;
};

}  // namespace ui

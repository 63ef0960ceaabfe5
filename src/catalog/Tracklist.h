// The track list's streams, shared with the rest of the game. The list
// itself comes with the song modes; the streams exist from the start of the
// run so the start-up wiring can subscribe to them now. main thread
#pragma once

#include "platform/rx/Rx.h"

namespace catalog {

class Tracklist {
  public:
    // The track list was opened.
    static inline platform::EventStream<platform::Signal> onEnable;
    // The track list's confirm button was pressed.
    static inline platform::EventStream<platform::Signal> ok;

    // Back to the start of the run (tests and fresh runs): no subscriber on
    // either.
    static void ResetRunState() {
        onEnable.Clear();
        ok.Clear();
    }
};

}  // namespace catalog

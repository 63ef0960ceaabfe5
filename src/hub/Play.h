// The play-along state shared by the engine, its modes and the play
// controls: whether the song is stopped, playing, or running on to its next
// note, and the signal raised when the song has ended and been re-initialised.
// The engine that publishes on them comes with the song modes; the values
// exist from the start of the run so the controls can follow them now, and
// sit with the hub's state, below both the controls and the modes.
// main thread
#pragma once

#include "platform/rx/Rx.h"

namespace playalong {

class Play {
  public:
    // Numeric values are part of the state's contract: never renumber.
    enum class State : int { Idle = 0, Play = 1, Run2NN = 2 };

    static inline platform::ObservableValue<State> state{State::Idle};
    // The song reached its end and the engine re-initialised.
    static inline platform::EventStream<platform::Signal> re;

    // Back to the start of the run (tests and fresh runs): Idle, and no
    // subscriber on either.
    static void ResetRunState() {
        state.Clear();
        state.Set(State::Idle);
        re.Clear();
    }
};

}  // namespace playalong

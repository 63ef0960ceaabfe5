// The recorder's state: one shared value that the record button, the
// progress indicator, the share button, the interface volume and the capture
// follow. The operations below are the only ways the rest of the game moves
// it:
//
//   from              RecButton   Cancel        Clear
//   Idle              Rec         Idle          Idle
//   Rec               Convert     Idle          Idle
//   Convert           (nothing)   Idle          Idle
//   ShareReady        Rec         (nothing)     Idle
//
// Setting the state it already holds publishes nothing. main thread
#pragma once

#include "platform/rx/Rx.h"

namespace recording {

class Recorder {
  public:
    // Numeric values are part of the state's contract: never renumber.
    enum class State : int { Idle = 0, Rec = 1, Convert = 2, ShareReady = 3 };

    static inline platform::ObservableValue<State> state{State::Idle};

    // The record button's action.
    static void RecButton();
    // Ends a recording in progress; a recording ready to share stays.
    static void Cancel();
    // Back to Idle from every state.
    static void Clear();

    // Back to the start of the run (tests and fresh runs): Idle, with no
    // subscriber.
    static void ResetRunState();
};

}  // namespace recording

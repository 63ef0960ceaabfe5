/*
 * Moves the shared recorder state between its steps by plain assignments; the work itself is left
 * to the state's subscribers.
 */
#include "recording/Recorder.h"

namespace recording {

void Recorder::RecButton() {
    switch (state.Value()) {
        case State::Idle:
        case State::ShareReady:
            state.Set(State::Rec);
            break;
        case State::Rec:
            state.Set(State::Convert);
            break;
        case State::Convert:
            break;
    }
}

void Recorder::Cancel() {
    if (state.Value() != State::ShareReady) state.Set(State::Idle);
}

void Recorder::Clear() {
    state.Set(State::Idle);
}

void Recorder::ResetRunState() {
    // Subscribers are dropped first, so none of them reacts to the return to Idle.
    state.Clear();
    state.Set(State::Idle);
}

}  // namespace recording

// The engine's run-lived state back to start-up in one call: every static
// owner's ResetRunState, in the order they depend on each other. For tests
// that build scenes again and again in one process, and for the game's own
// full reset (scenes::ResetRunState), which calls it first.
//
// Makes the calling thread the main thread. Not from inside a hook or a
// frame. main thread
#pragma once

namespace platform {

void ResetEngineRunState();

}  // namespace platform

// Everything of the game that lives for the run, back to start-up in one
// call: the engine first (platform::ResetEngineRunState), then every game
// owner's ResetRunState. The one list of them; a class that gains run-lived
// static state adds its ResetRunState here. For tests that build the game
// scene again and again in one process.
//
// Makes the calling thread the main thread. Not from inside a hook or a
// frame. main thread
#pragma once

namespace scenes {

void ResetRunState();

}  // namespace scenes

// The engine and every value of the game that lives for the run, back to
// start-up, with the store of a fresh install, so one test program can build
// and run the game scene again and again. main thread
#pragma once

#include "platform/store/PlayerPrefs.h"
#include "scenes/RunState.h"

namespace gametest {

inline void ResetGame() {
    scenes::ResetRunState();
    // A fresh install's store: the next start of the game seeds it anew.
    platform::PlayerPrefs::DeleteAll();
    platform::PlayerPrefs::ResetRunState();
}

}  // namespace gametest

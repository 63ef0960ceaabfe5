// What the shell asks of the subsystems above it. The shell never includes
// their headers: each registers its handler here at start-up, and an empty
// slot means nobody above has registered, so the shell goes on without it.
// main thread
#pragma once

#include <functional>

namespace ui {

class Shell {
  public:
    // One step of interstitial pacing, asked at every screen change and at
    // every instrument change on the game screen. Set by the ad manager at
    // its creation.
    static inline std::function<void()> sceneLoading;
    // The back key's second row: closes the confirm popup and returns true
    // if it is showing; false, and nothing happens, otherwise. Set by the
    // confirm popup's init().
    static inline std::function<bool()> closePopup;
    // The back key's third row: closes the track list and returns true if
    // it is showing; false, and nothing happens, otherwise. Set by the track
    // list at its creation.
    static inline std::function<bool()> closeTracklist;

    // Both slots empty again (tests and fresh runs): a handler left from the
    // last run would reach the instance of a scene that is gone.
    static void ResetRunState() {
        sceneLoading = nullptr;
        closePopup = nullptr;
        closeTracklist = nullptr;
    }

    // Runs `sceneLoading` when set.
    static void SceneLoading() {
        if (sceneLoading) sceneLoading();
    }
};

}  // namespace ui

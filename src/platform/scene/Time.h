#pragma once

namespace platform {

// The frame clock. The main loop advances it once at the start of every
// frame; everything else only reads it. Main thread only.
//
// deltaTime is the scaled duration of the current frame (unscaledDeltaTime x
// timeScale); time and unscaledTime are the sums of the two since the last
// ResetRunState(). A timeScale of 0 freezes scaled time while unscaled time runs on.
struct Time {
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline double time = 0.0;
    static inline double unscaledTime = 0.0;
    static inline float timeScale = 1.0f;
    static inline long frameCount = 0;

    // Starts a new frame that lasts `unscaledSeconds` of real (or virtual) time.
    static void Advance(float unscaledSeconds) {
        unscaledDeltaTime = unscaledSeconds;
        deltaTime = unscaledSeconds * timeScale;
        time += deltaTime;
        unscaledTime += unscaledSeconds;
        ++frameCount;
    }

    // Back to the state at program start (tests and a fresh headless run).
    static void ResetRunState() {
        deltaTime = unscaledDeltaTime = 0.0f;
        time = unscaledTime = 0.0;
        timeScale = 1.0f;
        frameCount = 0;
    }
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>

#include "platform/tween/TweenId.h"

namespace platform {

class TweenBase;

// Drives every tween and sequence that is not nested in a sequence. Main
// thread only.
//
// The game loop calls Update once a frame, after the components' frame step.
// Tweens advance in the order they were created. Callbacks may create, kill
// or complete tweens during Update: a tween killed there is not advanced
// afterwards, and one created there first advances at the next Update (it
// gets none of the current frame's time; its delay and start value count
// from then).
// Killed tweens are dropped (and their callbacks released) at the end of
// Update.
class TweenManager {
  public:
    TweenManager() = delete;

    // Advances each playing tween by `deltaTime` (scaled) or, for unscaled
    // ones, by `unscaledDeltaTime`, in seconds. A negative, NaN or infinite
    // delta counts as 0.
    static void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every active tween whose id equals `id` (an empty id matches
    // none), completing each first with `complete`. Returns how many.
    static int Kill(const TweenId& id, bool complete = false);
    // The same for the tweens whose target is `target` (null matches none).
    static int KillTarget(const void* target, bool complete = false);
    static void KillAll(bool complete = false);
    // Active tweens and sequences, the nested ones not counted.
    static int ActiveCount();

    // Forgets every tween without running callbacks (each is marked killed)
    // and re-seeds the random generator with its default seed. For tests and
    // fresh headless runs. Called from a callback during Update, the tweens
    // stop at once and release their callbacks when Update ends.
    static void ResetRunState();

    // Seeds the generator that shakes draw their random directions from.
    static void SetRandomSeed(std::uint32_t seed);
    // The next number in [0, 1) from that generator.
    static float RandomValue();

  private:
    friend class Tween;
    friend class TweenSequence;

    static void Add(std::shared_ptr<TweenBase> tween);
};

}  // namespace platform

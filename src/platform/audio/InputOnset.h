// Where in a burst of input the event being handled lies, so that a sound it
// starts keeps its distance from the sounds of the events before it. A back
// end that handles several events at once (they queued while a frame ran)
// sets, around each event, the seconds since the first event of that batch,
// from the events' own timestamps; an event handled as it arrives has 0, as
// has anything outside input handling. main thread
#pragma once

namespace platform {

class InputOnset {
  public:
    static double Seconds();

    // Sets the onset for the lifetime of the scope, then restores the one before.
    class Scope {
      public:
        explicit Scope(double seconds);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        double _previous;
    };
};

}  // namespace platform

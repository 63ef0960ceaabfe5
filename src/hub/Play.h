// The play-along state shared by the engine, its modes and the play
// controls: whether the song is stopped, playing, or running on to its next
// note, and the signal raised when the song has ended and been re-initialised.
// The values exist from the start of the run so the controls can follow them
// before any engine is built, and sit with the hub's state, below both the
// controls and the modes; the engine (playalong/PlayEngine) inherits them.
//
// Every change of state goes through `state.Set`, which also moves the
// mixer's play flag and the run-to-next-note target:
//
//   new state  published  then
//   same       nothing    nothing
//   Idle       once       MIDIPlayer::play := false
//   Play       once       MIDIPlayer::play := true
//   Run2NN     once       `to` := start of the first note-on strictly after
//                         the clock, or the song's length; play flag kept
//
// Subscribers run before the "then" column. With a mixer whose note-on list
// is empty (no song loaded yet, or a song without notes) Play and Run2NN are
// refused: nothing is published and the state stays as it is. Without a
// mixer the state is a plain value (there is nothing to start or stop).
// main thread
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rx/Rx.h"

namespace playalong {

class Play {
  public:
    // Numeric values are part of the state's contract: never renumber.
    enum class State : int { Idle = 0, Play = 1, Run2NN = 2 };

    // An observable value whose Set is the state setter above. (Inside it,
    // the base's own nested State hides ours: hence Play::State.)
    class StateValue : private platform::ObservableValue<Play::State> {
        using Base = platform::ObservableValue<Play::State>;

      public:
        StateValue() : Base(Play::State::Idle) {}
        using Base::AsStream;
        using Base::Clear;
        using Base::Subscribe;
        using Base::SubscriberCount;
        using Base::Value;
        using Base::operator const Play::State&;

        void Set(Play::State v);

      private:
        friend class Play;
        // The value without the setter's side effects.
        void Store(Play::State v) { Base::Set(v); }
    };

    static inline StateValue state;
    // The song reached its end and the engine re-initialised.
    static inline platform::EventStream<platform::Signal> re;
    // Where Run2NN stops: a sample-clock position.
    static inline std::uint32_t to = 0;

    // The engine's re-initialisation, for those below the engine (the track
    // list): back to Idle at the song's start, then `action`. The engine
    // sets the slot at its creation and empties it when it goes; empty, no
    // engine is there to reset.
    using InitHandler = std::function<void(const std::function<void()>& action)>;
    static inline InitHandler initHandler;
    // Runs `initHandler` when set; nothing (not even `action`) otherwise.
    static void Init(const std::function<void()>& action) {
        if (initHandler) initHandler(action);
    }

    // Back to the start of the run (tests and fresh runs): Idle, no
    // subscriber on either, no target, no engine's handler. The mixer is not
    // touched.
    static void ResetRunState() {
        state.Clear();
        state.Store(State::Idle);
        re.Clear();
        to = 0;
        initHandler = nullptr;
    }
};

}  // namespace playalong

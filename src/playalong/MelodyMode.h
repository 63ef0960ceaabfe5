// The Melody mode: the song waits on each note (or chord) until the player
// taps a string that can play one of the waiting notes; that sounds the
// whole chord, each note on its own string, and runs the song on to the next
// note, where it waits again. A wrong string sounds its open note and the
// song keeps waiting. The play button lets the song play by itself.
//
//   engine state              taps            play signal   instrument signal
//   Idle (waiting on a note)  judged (below)  → Play        no change
//   Play (plays by itself)    ignored         → Run2NN      → Run2NN
//   Run2NN (to the next note) ignored         stays Run2NN  stays Run2NN
//
// A tap in Idle: the notes of the note-on events lying exactly on the clock
// are right when one of them lies in the tapped string's range; then all of
// them sound and the state becomes Run2NN. Otherwise only the tapped
// string's open note sounds. Either way the dots reached so far are marked
// played. Each frame, the reached dots not yet played show the played
// sprite, so the dots of a waiting note already look played.
//
// One component; from its creation its object is active exactly while
// GameManager::mode is Melody. While active it keeps the mixer scheduling
// the song's own notes and installs PlayEngine::onDotPlayed (the reached
// dot's string shakes). main thread
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace GStrings {
class String;
}

namespace playalong {

class MelodyMode : public platform::Component {
  public:
    MelodyMode() = default;
    MelodyMode(const MelodyMode& other) : Component(other) {}
    ~MelodyMode() override;

    // The notes of the latest tap.
    std::vector<std::uint8_t> notes;

    void StringTapHandler(GStrings::String& string);

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    static void PlaySignal();
    static void InstrumentSignal();

    platform::Subscription _mode;
    platform::SubscriptionBag _active;
};

}  // namespace playalong

#include "hub/Play.h"

#include "audio/MIDIPlayer.h"

namespace playalong {

void Play::StateValue::Set(Play::State v) {
    if (v == Value()) return;
    Midi::MIDIPlayer* player = Midi::MIDIPlayer::instance;
    // Running a song needs notes to run to; without them the per-frame
    // end-of-song step would re-initialise on every frame.
    if (player && v != Play::State::Idle && player->NoteOn()->empty()) return;
    Base::Set(v);
    // A subscriber that set a newer state has already applied it.
    if (!player || Value() != v) return;
    switch (v) {
        case Play::State::Run2NN: {
            const std::uint32_t clock = player->sample.load();
            to = player->totalTime();
            for (const platform::SongEvent& e : *player->NoteOn()) {
                if (e.time > clock) {
                    to = e.time;
                    break;
                }
            }
            break;
        }
        case Play::State::Play:
            player->play.store(true);
            break;
        case Play::State::Idle:
            player->play.store(false);
            break;
    }
}

}  // namespace playalong

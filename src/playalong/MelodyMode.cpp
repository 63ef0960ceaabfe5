/*
 * Turns string taps and two interface signals into changes of the shared play state. Activation
 * subscribes to taps and signals and deactivation drops them, while the mode subscription lasts
 * from creation to destruction. A tap is compared with the player's waiting notes, then the
 * reached dots are marked, then the chosen notes sound through PlayEngine. The dot scans rely on
 * PlayEngine's timeline order and its first-unplayed index.
 */
#include "playalong/MelodyMode.h"

#include <algorithm>

#include "audio/MIDIPlayer.h"
#include "game/String.h"
#include "game/StringExtensions.h"
#include "game/Strings.h"
#include "hub/GameState.h"
#include "platform/scene/GameObject.h"
#include "playalong/Dot.h"
#include "playalong/PlayEngine.h"
#include "ui/PlayUI.h"

namespace playalong {

using State = Play::State;

MelodyMode::~MelodyMode() = default;

void MelodyMode::OnCreate() {
    // Kept apart from _active: OnDeactivate empties that bag, and a mode subscription lost with it
    // could not switch the object back on.
    _mode = Guitar::GameState::mode.Subscribe([this](Guitar::GameState::Mode m) {
        gameObject().SetActive(m == Guitar::GameState::Mode::Melody);
    });
}

void MelodyMode::OnDestroy() {
    _mode.Dispose();
}

void MelodyMode::OnActivate() {
    Midi::MIDIPlayer::audioEngineOnly.store(false);
    _active.Add(Guitar::Strings::taps.Subscribe([this](GStrings::String* s) {
        if (s) StringTapHandler(*s);
    }));
    _active.Add(ui::PlayUI::guitar.Subscribe([] { InstrumentSignal(); }));
    _active.Add(ui::PlayUI::play.Subscribe([] { PlaySignal(); }));
    PlayEngine::onDotPlayed = [](Dot& dot) {
        if (dot.string) dot.string->Shake();
    };
}

void MelodyMode::OnDeactivate() {
    _active.DisposeAll();
}

void MelodyMode::PlaySignal() {
    Play::state.Set(Play::state.Value() == State::Idle ? State::Play : State::Run2NN);
}

void MelodyMode::InstrumentSignal() {
    if (Play::state.Value() != State::Idle) Play::state.Set(State::Run2NN);
}

void MelodyMode::StringTapHandler(GStrings::String& string) {
    if (Play::state.Value() != State::Idle) return;
    notes.clear();
    const Midi::MIDIPlayer* player = PlayEngine::midiPlayer();
    const std::vector<std::uint8_t> waiting =
        player ? player->currentMidiNotes() : std::vector<std::uint8_t>{};
    // One match is enough for the whole chord: with 40, 47 and 52 waiting, a string that contains
    // only 47 sounds all three. An empty list matches nothing, so the tap takes the open-note
    // branch.
    const bool right = std::any_of(waiting.begin(), waiting.end(), [&string](std::uint8_t n) {
        return GStrings::StringExtensions::Contains(string, n);
    });
    if (right) {
        notes = waiting;
        Play::state.Set(State::Run2NN);
    } else {
        notes.push_back(GStrings::StringExtensions::Open(string));
    }

    const double position = PlayEngine::cp();
    const std::vector<Dot*>& dots = PlayEngine::dots;
    // StringBehaviour lights the chord that follows the last played dot, so without these marks a
    // tap would not move the lighting on.
    for (std::size_t i = PlayEngine::FirstUnplayed();
         i < dots.size() && dots[i]->timeline <= position; ++i) {
        dots[i]->played = true;
    }
    PlayEngine::PlayStrings(notes);
}

void MelodyMode::OnFrame() {
    const double position = PlayEngine::cp();
    const std::vector<Dot*>& dots = PlayEngine::dots;
    for (std::size_t i = PlayEngine::FirstUnplayed();
         i < dots.size() && dots[i]->timeline <= position; ++i) {
        if (!dots[i]->played) dots[i]->SetPlayedSprite();
    }
}

}  // namespace playalong

/*
 * Refreshes a tempo label from the current song player; a slider move only triggers a new read,
 * and its value is ignored.
 */
#include "ui/MIDIDev.h"

#include <string>

#include "audio/MIDIPlayer.h"
#include "hub/GameState.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace ui {

void MIDIDev::OnFirstActive() {
    _subscriptions.Add(Guitar::GameState::loaded.Subscribe([this] {
        ShowBpm();
        if (slider) slider->SetValue(0.0f);
    }));
    if (slider) _subscriptions.Add(slider->onValueChanged.Subscribe([this](float) { ShowBpm(); }));
}

void MIDIDev::ShowBpm() {
    const Midi::MIDIPlayer* player = Guitar::GameState::loaded.Value();
    // With no loaded song published, the player registered as instance supplies the tempo.
    if (!player) player = Midi::MIDIPlayer::instance;
    if (!player || !text) return;
    text->text = std::to_string(player->bpm());
}

}  // namespace ui

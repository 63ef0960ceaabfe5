/*
 * Keeps the play controls in step with the play-along state and the mode, and turns button presses
 * into published signals. State flows in through the two subscriptions made at first activation;
 * presses flow out through the static streams.
 */
#include "ui/PlayUI.h"

#include "hub/GameState.h"
#include "hub/Play.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "ui/Shell.h"

namespace ui {

void PlayUI::OnFirstActive() {
    _subscriptions.Add(
        playalong::Play::state.AsStream()
            .Skip(1)
            .Select([](playalong::Play::State s) { return s == playalong::Play::State::Play; })
            .Subscribe([this](bool playing) {
                // The image is looked up at each change, so a missing button or Image just skips
                // the swap.
                platform::Image* face = _play ? _play->GetComponent<platform::Image>() : nullptr;
                if (face) face->sprite = playing ? pauseSprite : playSprite;
            }));
    _subscriptions.Add(Guitar::GameState::mode.Subscribe([this](Guitar::GameState::Mode m) {
        const bool shown = m != Guitar::GameState::Mode::Chords;
        for (platform::GameObject* control : {_play, traclkist, repeat}) {
            if (control) control->SetActive(shown);
        }
    }));
}

void PlayUI::Play() {
    play.Publish();
}

void PlayUI::Reset() {
    reset.Publish();
}

void PlayUI::GuitarChange() {
    // Pacing runs first, so its handler has been called before `guitar` subscribers react.
    Shell::SceneLoading();
    guitar.Publish();
}

}  // namespace ui

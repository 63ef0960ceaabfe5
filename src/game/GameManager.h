// The hub of the game scene: the shared state (GameState, whose values it
// inherits: GameManager::scene, guitar, mode, loaded, track) and the start-up
// wiring that ties the screens, the catalog, the recorder and the audio
// engine to it.
//
// The component exists once in the game scene and registers itself as
// `instance` at creation. main thread
#pragma once

#include <bitset>
#include <memory>
#include <vector>

#include "hub/GameState.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"

namespace Midi {
class MIDIPlayer;
class Sound;
}  // namespace Midi

namespace platform {
class Image;
}

namespace ui {
class UI;
}

namespace catalog {
class RxPopup;
}

namespace Guitar {

class GameManager : public platform::Component, public GameState {
  public:
    // ---- configuration (the scene's) ----
    // The four sample banks, one per instrument (each names its own in
    // `guitar`); the first one of the chosen instrument becomes the active
    // bank.
    std::vector<Midi::Sound*> soundList;
    // The full-screen background; shows the active bank's picture.
    platform::Image* background = nullptr;
    // The screen controller, initialised at creation.
    ui::UI* ui = nullptr;
    // The confirm popup of the rewarded unlock, made its `instance` at
    // creation.
    catalog::RxPopup* rxPopup = nullptr;

    GameManager() = default;
    ~GameManager() override;

    // The mixer's "Ui" level (decibels) for an interface volume 0 … 1: 0 dB
    // at 1, 20·log10 below, silence at 0.
    static float UiDecibels(float volume);

  protected:
    // Display settings (the screen never sleeps, 60 frames a second),
    // `instance`, ui->init(), rxPopup->init(), then the first-run setup of
    // the stored keys (XPrefs::Init), before anything reads a lock, and the
    // player's settings from the store.
    void OnCreate() override;
    // The wiring of the hub's own values, for the hub's life, in this order:
    //   1. instrument (previous, current), starting from (Acoustic, current):
    //      the current instrument's bank becomes MIDIPlayer::inst, the
    //      background shows its picture, and unless either instrument is
    //      Bass the new bank decodes the loaded song's notes;
    //   2. mode: MIDIPlayer::song2 := (mode is Song2);
    //   3. each selected track with a MIDI file: parsed twice here, merged
    //      and folded on a pool thread (MIDIPlayer::PrepareSong, which
    //      touches no mixer), then back here, unless a later selection has
    //      started a load since, installed (its notes decoded before the
    //      song is handed to the audio thread, timed for the mixer's own
    //      output rate) and `loaded` set with a forced notification;
    //   4. the track list opening, an instrument change on the game screen
    //      and leaving the game screen each cancel a recording;
    //   5. entering the game screen sets `guitar` to Acoustic;
    //   6. the interface volume setting sets the main mixer's "Ui" level,
    //      except while recording (the recorder keeps it silent then).
    // A track that cannot be parsed or timed is logged once, naming it,
    // and the previous song stays; an instrument without a bank in
    // `soundList` is logged once and the active bank stays.
    void OnFirstActive() override;
    void OnDestroy() override;

  private:
    struct PendingLoad {
        std::shared_ptr<bool> done;
        platform::Subscription work;
    };

    void SwitchInstrument(Guitar previous, Guitar current);
    void LoadTrack(const std::shared_ptr<Track>& entry);
    void Unwire();

    platform::SubscriptionBag _wiring;
    std::vector<PendingLoad> _loads;
    // Numbers the loads; only the latest one may replace the song.
    std::uint64_t _loadSerial = 0;
    std::bitset<4> _reportedNoBank;
};

}  // namespace Guitar

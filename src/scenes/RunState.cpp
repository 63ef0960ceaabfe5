#include "scenes/RunState.h"

#include "ads/AdManager.h"
#include "audio/MIDIPlayer.h"
#include "catalog/RxPopup.h"
#include "catalog/Settings.h"
#include "catalog/Tracklist.h"
#include "game/Chords.h"
#include "game/GameManager.h"
#include "game/Strings.h"
#include "hub/Play.h"
#include "localization/DTextSource.h"
#include "platform/backend/headless/EngineRunState.h"
#include "playalong/Downcounter.h"
#include "playalong/PlayEngine.h"
#include "recording/Recorder.h"
#include "recording/Share.h"
#include "ui/FX.h"
#include "ui/PitchCorrector.h"
#include "ui/PlayUI.h"
#include "ui/PopupManager.h"
#include "ui/Shell.h"
#include "ui/Toast.h"
#include "ui/TweenGroupButton.h"
#include "ui/UI.h"

namespace scenes {

void ResetRunState() {
    // The scene goes first, inside the engine's reset: the components it
    // frees still reach the game's values and instances on their way out.
    platform::ResetEngineRunState();
    Guitar::GameManager::ResetRunState();
    Guitar::Strings::ResetRunState();
    Guitar::Chords::ResetRunState();
    Midi::MIDIPlayer::ResetRunState();
    playalong::Play::ResetRunState();
    // The Melody mode keeps nothing for the run: its subscriptions go with
    // the scene.
    playalong::PlayEngine::ResetRunState();
    playalong::Downcounter::ResetRunState();
    recording::Recorder::ResetRunState();
    recording::Share::ResetRunState();
    catalog::Tracklist::ResetRunState();
    catalog::RxPopup::ResetRunState();
    catalog::Settings::ResetRunState();
    ui::UI::ResetRunState();
    ui::FX::ResetRunState();
    ui::PitchCorrector::ResetRunState();
    ui::PlayUI::ResetRunState();
    ui::PopupManager::ResetRunState();
    ui::Shell::ResetRunState();
    ui::Toast::ResetRunState();
    ui::TweenGroupButton::ResetRunState();
    ads::AdManager::ResetRunState();
    localization::DLocalizationManager::ResetRunState();
}

}  // namespace scenes

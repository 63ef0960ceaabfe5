/*
 * Wires the game's shared values (instrument, mode, track, recorder state, volume) to the code
 * that reacts to them, and loads songs in the background. OnCreate publishes the hub and runs the
 * initialisers; OnFirstActive adds the subscriptions, which last until Unwire. The instrument
 * handler is wired first because its first run selects the sample bank whose note range LoadTrack
 * needs. LoadTrack reads the file on the calling thread, has the song timed on a pool thread and
 * installs it on the main thread, where a serial number turns away superseded loads.
 */
#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "audio/MIDIPlayer.h"
#include "audio/Sound.h"
#include "catalog/RxPopup.h"
#include "catalog/Settings.h"
#include "catalog/Tracklist.h"
#include "catalog/XPrefs.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/media/SongFile.h"
#include "platform/ui/Image.h"
#include "recording/Recorder.h"
#include "ui/PlayUI.h"
#include "ui/UI.h"

namespace Guitar {

namespace {

const char* NameOf(GameManager::Guitar g) {
    switch (g) {
        case GameManager::Guitar::Acoustic:
            return "Acoustic";
        case GameManager::Guitar::Bass:
            return "Bass";
        case GameManager::Guitar::Electro:
            return "Electro";
        case GameManager::Guitar::Rock:
            return "Rock";
    }
    return "?";
}

void LoadFailed(const std::string& track, const std::string& why) {
    platform::Log::Error("song load: track \"" + track + "\": " + why +
                         "; the previous song stays loaded");
}

}  // namespace

// Repeats the work of OnDestroy, which is harmless: the bags are empty the second time, and
// instance is cleared only while it still points to this object.
GameManager::~GameManager() {
    Unwire();
    if (instance == this) instance = nullptr;
}

void GameManager::OnCreate() {
    platform::Application::SetSleepTimeout(platform::Application::SLEEP_NEVER);
    platform::Application::SetTargetFrameRate(60);
    // Set before the initialisers below, so code they run can already reach the hub.
    instance = this;
    if (ui) ui->init();
    if (rxPopup) rxPopup->init();
    catalog::XPrefs::Init();
    catalog::Settings::Load();
}

void GameManager::OnDestroy() {
    Unwire();
    if (instance == this) instance = nullptr;
}

// Also drops the loads still under way, whose callbacks hold a raw this.
void GameManager::Unwire() {
    _wiring.DisposeAll();
    _loads.clear();
}

void GameManager::OnFirstActive() {
    // 1. Instrument: (previous, current), the first pair (Acoustic, current).
    _wiring.Add(guitar.AsStream()
                    .StartWith(Guitar::Acoustic)
                    .Pairwise()
                    .Subscribe([this](const std::pair<Guitar, Guitar>& change) {
                        // The first pair makes this run once at wiring, even when the instrument
                        // is Acoustic and nothing has changed, so the starting bank gets
                        // installed.
                        SwitchInstrument(change.first, change.second);
                    }));
    // 2. Mode.
    _wiring.Add(mode.Subscribe([](Mode m) { Midi::MIDIPlayer::song2.store(m == Mode::Song2); }));
    // 3. Song loading.
    _wiring.Add(track.AsStream()
                    .Where([](const std::shared_ptr<Track>& t) { return t && !t->ta.empty(); })
                    .Subscribe([this](const std::shared_ptr<Track>& t) { LoadTrack(t); }));
    // 4. Recording reset.
    _wiring.Add(catalog::Tracklist::onEnable.AsStream()
                    .Merge(::ui::PlayUI::guitar.AsStream(), exitPlay)
                    .Subscribe([] { recording::Recorder::Cancel(); }));
    // 5. Entering the game screen.
    _wiring.Add(onPlay.Subscribe([] { guitar.Set(Guitar::Acoustic); }));
    // 6. The interface's volume: the setting, except while a recording
    // keeps the interface silent.
    _wiring.Add(catalog::Settings::uiVolume.AsStream()
                    .CombineLatest(recording::Recorder::state.AsStream(),
                                   [](float volume, recording::Recorder::State s) {
                                       return std::make_pair(volume, s);
                                   })
                    .Subscribe([](const std::pair<float, recording::Recorder::State>& now) {
                        // Skipping leaves the mixer untouched during a recording. When the state
                        // leaves Rec, CombineLatest emits again with the latest volume, so a
                        // setting changed meanwhile is applied then.
                        if (now.second == recording::Recorder::State::Rec) return;
                        platform::AudioMixer::Main().SetFloat("Ui", UiDecibels(now.first));
                    }));
}

// Converts a linear volume to decibels: 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB. Values
// above 1 count as 1, and very small ones stop at the floor.
float GameManager::UiDecibels(float volume) {
    constexpr float FLOOR = platform::AudioMixer::SILENT_DB;
    // Written as a negation so that NaN is caught along with zero and negative values, before the
    // logarithm.
    if (!(volume > 0.0f)) return FLOOR;
    return std::max(FLOOR, 20.0f * std::log10(std::min(volume, 1.0f)));
}

// Takes the first bank in soundList made for the current instrument. Without one, the bank, the
// background and the decoded samples all stay as they were.
void GameManager::SwitchInstrument(Guitar previous, Guitar current) {
    Midi::Sound* bank = nullptr;
    for (Midi::Sound* candidate : soundList) {
        if (candidate && candidate->guitar == current) {
            bank = candidate;
            break;
        }
    }
    if (!bank) {
        const auto which = static_cast<std::size_t>(current);
        // Each instrument's missing bank is logged once, however often the player switches to it.
        if (which < _reportedNoBank.size() && !_reportedNoBank[which]) {
            _reportedNoBank[which] = true;
            platform::Log::Error(std::string("game: there is no sample bank for the ") +
                                 NameOf(current) + " guitar; the active bank stays");
        }
        return;
    }
    Midi::MIDIPlayer::inst.store(bank);
    if (background) background->sprite = bank->sprite();
    // A change to or from Bass selects a track of the other list, whose load
    // decodes its own notes.
    if (previous != Guitar::Bass && current != Guitar::Bass) {
        if (Midi::MIDIPlayer* player = Midi::MIDIPlayer::instance) player->GrabTrackSamples();
    }
}

// Checks all it needs before starting the work; each failure is logged and leaves the loaded song
// in place.
void GameManager::LoadTrack(const std::shared_ptr<Track>& entry) {
    const std::string name = entry->name;
    if (!Midi::MIDIPlayer::instance) return LoadFailed(name, "there is no voice mixer");
    Midi::IMIDI2AudioSource* bank = Midi::MIDIPlayer::inst.load();
    if (!bank) return LoadFailed(name, "there is no sample bank");
    const std::uint8_t lower = bank->lower();
    const std::uint8_t upper = bank->upper();
    // Folding moves notes by whole octaves into the bank's range.
    if (upper < lower + 11) {
        return LoadFailed(name, "the sample bank plays " + std::to_string(lower) + "-" +
                                    std::to_string(upper) + ", less than an octave");
    }

    std::string error;
    // The file is read twice because PrepareSong takes two separate songs and consumes both. If
    // the first read fails the second is skipped, and error keeps the first one's message.
    std::optional<platform::SongFile> origin = Midi::MIDIPlayer::GetMidi(entry->ta, &error);
    std::optional<platform::SongFile> working =
        origin ? Midi::MIDIPlayer::GetMidi(entry->ta, &error) : std::nullopt;
    if (!working) return LoadFailed(name, "its MIDI file cannot be read: " + error);
    Midi::MIDIPlayer* const player = Midi::MIDIPlayer::instance;
    // Read here and passed by value, so the pool work does not touch the mixer object.
    const int rate = player->OutputSampleRate();

    // Finished loads are removed here, at the next load, and not in their own callbacks, where
    // erasing would destroy the subscription that is still running.
    std::erase_if(_loads, [](const PendingLoad& load) { return *load.done; });
    auto done = std::make_shared<bool>(false);
    // Shared pointers let the callable be copied without copying the songs. Their contents are
    // moved out when it runs, so it can run only once.
    auto originCopy = std::make_shared<platform::SongFile>(std::move(*origin));
    auto workingCopy = std::make_shared<platform::SongFile>(std::move(*working));
    // With loads 1 and 2 pending, _loadSerial is 2: load 1 is dropped when it arrives, even if it
    // finishes last.
    const std::uint64_t serial = ++_loadSerial;
    platform::Subscription work =
        platform::Streams::Start([originCopy, workingCopy, rate, lower, upper] {
            return Midi::MIDIPlayer::PrepareSong(std::move(*originCopy), std::move(*workingCopy),
                                                 rate, lower, upper);
        })
            .SubscribeOnPool()
            .ObserveOnMain()
            .Subscribe(
                [this, name, player, serial](std::optional<Midi::MIDIPlayer::PreparedSong> song) {
                    // A later selection supersedes this one, whichever ends first.
                    if (serial != _loadSerial) return;
                    if (!song) return LoadFailed(name, "it could not be timed");
                    // The mixer may have gone while the song was being prepared.
                    if (player != Midi::MIDIPlayer::instance)
                        return LoadFailed(name, "the voice mixer has gone");
                    player->InstallSong(std::move(*song));
                    // The value is the same player for song after song, so the set is forced to
                    // announce each new one.
                    loaded.SetForced(player);
                },
                [name, done](std::exception_ptr failure) {
                    *done = true;
                    std::string why = "timing it failed";
                    try {
                        if (failure) std::rethrow_exception(failure);
                    } catch (const std::exception& e) {
                        why += std::string(": ") + e.what();
                    } catch (...) {
                    }
                    LoadFailed(name, why);
                },
                [done] { *done = true; });
    // The entry keeps the subscription alive after this method returns. The callbacks hold their
    // own copies of done, so moving it here is fine.
    _loads.push_back({std::move(done), std::move(work)});
}

}  // namespace Guitar

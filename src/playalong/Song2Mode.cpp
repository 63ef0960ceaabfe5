#include "playalong/Song2Mode.h"

#include "audio/MIDIPlayer.h"
#include "catalog/Tracklist.h"
#include "game/String.h"
#include "game/Strings.h"
#include "hub/GameState.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "playalong/Dot.h"
#include "playalong/Downcounter.h"
#include "playalong/PlayEngine.h"
#include "ui/PitchCorrector.h"
#include "ui/PlayUI.h"
#include "util/Extensions.h"

namespace playalong {

namespace {

using GS = Guitar::GameState;
using State = Play::State;

}  // namespace

Song2Mode::~Song2Mode() = default;

void Song2Mode::OnCreate() {
    _view = GS::mode.AsStream()
                .CombineLatest(GS::scene.AsStream(),
                               [](GS::Mode m, GS::Scene s) {
                                   return m == GS::Mode::Song2 && s == GS::Scene::Play;
                               })
                .Subscribe([this](bool on) { gameObject().SetActive(on); });
}

void Song2Mode::OnDestroy() {
    _view.Dispose();
    KillFade();
}

void Song2Mode::OnActivate() {
    // A leaving fade still running would stop what plays from now on.
    KillFade();
    Midi::MIDIPlayer::audioEngineOnly.store(false);
    PlayEngine::onDotPlayed = [this](Dot& dot) { DotPlayed(dot); };

    const platform::Stream<State> afterCount =
        catalog::Tracklist::ok.AsStream()
            .Delay(CONFIRM_DELAY)
            .SelectSwitch([](const platform::Signal&) {
                return Downcounter::runAndWaitDone().Select(
                    [](const platform::Signal&) { return State::Play; });
            });
    const platform::Stream<State> toggled =
        ui::PlayUI::play.AsStream().Select([](const platform::Signal&) {
            return Play::state.Value() == State::Idle ? State::Play : State::Idle;
        });
    _active.Add(afterCount.Merge(toggled).Subscribe([](State s) { Play::state.Set(s); }));

    _active.Add(ui::PlayUI::reset.Subscribe([this] { Stop(); }));
    _active.Add(Play::re.Subscribe([this] { Stop(); }));
    _active.Add(ui::PlayUI::guitar.Subscribe([] { Play::state.Set(State::Idle); }));
    _active.Add(GS::track.Subscribe([this](const std::shared_ptr<Guitar::Track>& track) {
        Play::state.Set(State::Idle);
        if (audio) SetClip(track ? track->clip : nullptr);
    }));

    // After the track's own handler: its change to Idle belongs to the
    // previous arming.
    _active.Add(
        GS::track.AsStream()
            .Select([](const std::shared_ptr<Guitar::Track>&) { return platform::Signal{}; })
            .Merge(ui::PlayUI::reset.AsStream(), Play::re.AsStream())
            .Subscribe([this] { Rearm(); }));
    _active.Add(Play::state.AsStream().Skip(1).Subscribe([this](State s) { FollowState(s); }));

    _active.Add(Guitar::Strings::taps.Subscribe([](GStrings::String* s) {
        if (!s || Play::state.Value() != State::Play) return;
        s->Shake();
        Midi::MIDIPlayer::Touch(s->idx);
    }));
}

void Song2Mode::OnDeactivate() {
    _active.DisposeAll();
    KillFade();
    if (!audio) {
        Stop();
        return;
    }
    _fade = util::Extensions::Fade(
        *audio, [this] { Stop(); }, LEAVE_FADE);
}

void Song2Mode::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) Stop();
}

void Song2Mode::OnApplicationPause(bool paused) {
    if (paused) Stop();
}

void Song2Mode::Stop() {
    Play::state.Set(State::Idle);
    if (audio) audio->Stop();
}

void Song2Mode::DotPlayed(Dot& dot) const {
    if (!dot.string) return;
    const int idx = dot.string->idx;
    if (idx < 0 || idx >= static_cast<int>(Midi::MIDIPlayer::gains.size())) return;
    if (Midi::MIDIPlayer::gains[static_cast<std::size_t>(idx)][0].load() > playGainLevel) {
        dot.Disappear(fade);
    }
}

void Song2Mode::Rearm() {
    _armed = true;
}

void Song2Mode::FollowState(State s) {
    if (!audio) return;
    if (_armed) {
        _armed = false;
        KillFade();
        audio->Stop();
        PlayClipAtClock();
        return;
    }
    if (s == State::Play) {
        // A pause whose fade has not ended yet must not hold the clip now.
        KillFade();
        PlayClipAtClock();
        return;
    }
    KillFade();
    platform::AudioSource* source = audio;
    _fade = util::Extensions::Fade(
        *source, [source] { source->Pause(); }, PAUSE_FADE);
}

std::int64_t Song2Mode::ClipFrame(std::uint32_t clock, float correction) {
    // The song's clock counts output frames; the Pad group plays the clip's
    // frames 1 ÷ correction to an output frame (one to one at 44 100 Hz).
    if (!(correction > 0.0f)) return clock;
    return static_cast<std::int64_t>(static_cast<double>(clock) / static_cast<double>(correction));
}

void Song2Mode::SetClip(const std::shared_ptr<platform::AudioClip>& clip) {
    const std::shared_ptr<platform::AudioClip> previous = audio->clip();
    audio->SetClip(clip);
    // Only the current track's recording is held (a minute of it is some
    // 20 MB); the source let the previous one go when it stopped.
    if (previous && previous != clip) previous->Unload();
    // Decoded meanwhile: the count gives it more than three seconds.
    if (clip && clip->loadState() == platform::AudioClip::LoadState::Unloaded) clip->LoadAsync();
}

void Song2Mode::PlayClipAtClock() {
    const std::shared_ptr<platform::AudioClip>& clip = audio->clip();
    if (!clip) return;
    // Still decoding (a play pressed at once): the song waits for it.
    if (!clip->isLoaded() && clip->AwaitLoad() == platform::AudioClip::LoadState::Unloaded)
        clip->Load();
    const Midi::MIDIPlayer* player = PlayEngine::midiPlayer();
    const std::uint32_t clock = player ? player->sample.load() : 0;
    audio->PlayFrom(ClipFrame(clock, ui::PitchCorrector::correction));
}

void Song2Mode::KillFade() {
    if (_fade) {
        const bool running = !_fade->IsComplete();
        _fade->Kill();
        // A fade cut short leaves the volume where it had got to.
        if (running && audio) audio->SetVolume(1.0f);
    }
    _fade.reset();
}

}  // namespace playalong

/*
 * Turns calls on a source into commands for the mixer and works out the playback state from what
 * the audio thread publishes back. The first accepted play registers a mixer slot, which later
 * commands name until Release gives it up. The requested state lives here on the main thread,
 * while the position and the end of a clip come from the slot's published position. A play number
 * ties the two together, so a report counts only for the play that it belongs to.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/app/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/scene/GameObject.h"

namespace platform {

AudioSource::AudioSource(AudioMixer* mixer) : _mixer(mixer) {}

// The slot, state and play number keep their defaults, so the copy starts stopped and registers a
// slot of its own; two sources never release the same one.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      _mixer(other._mixer),
      _clip(other._clip),
      _volume(other._volume),
      _loop(other._loop),
      _group(other._group) {}

AudioSource::~AudioSource() {
    Release();
}

AudioMixer& AudioSource::Mixer() const {
    return _mixer ? *_mixer : AudioMixer::Main();
}

bool AudioSource::EnsureRegistered() {
    if (_slot < 0) _slot = Mixer().RegisterSource(_volume);
    return _slot >= 0;
}

// May run twice: OnDestroy and the destructor both call it, and the second call finds the slot at
// -1.
void AudioSource::Release() {
    if (_slot < 0) return;
    Mixer().ReleaseSource(_slot);
    _slot = -1;
    _state = State::Stopped;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Compares pointers, so setting the same clip object again leaves it playing.
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // std::clamp would let NaN through, because its comparisons with NaN are false.
    if (std::isnan(volume)) return;
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_slot >= 0) Mixer().SetSourceVolume(_slot, _volume);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_slot < 0) return;
    AudioCommand command;
    command.kind = AudioCommand::Kind::SetLoop;
    command.slot = _slot;
    command.loop = loop;
    Mixer().Send(command);
}

bool AudioSource::CanPlay(const std::shared_ptr<AudioClip>& clip, const char* what) const {
    const std::string where = "audio source on '" + gameObject().name() + "': ";
    if (!isActiveAndEnabled()) {
        Log::Warning(where + what + " ignored: the source is not active");
        return false;
    }
    if (!clip) {
        Log::Warning(where + what + " ignored: no clip");
        return false;
    }
    if (!clip->isLoaded()) {
        Log::Warning(where + what + " ignored: clip '" + clip->name() + "' is not loaded");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    PlayFrom(0);
}

void AudioSource::PlayFrom(std::int64_t frame) {
    if (!CanPlay(_clip, "Play") || !EnsureRegistered()) return;
    _seq = (_seq + 1) & AudioVoices::SEQ_MASK;
    // When the mask wraps the number to 0, the play takes 1 instead.
    if (_seq == 0) _seq = 1;  // 0 is what a fresh slot reports
    AudioCommand command;
    command.kind = AudioCommand::Kind::Play;
    command.slot = _slot;
    command.seq = _seq;
    command.group = _group;
    command.loop = _loop;
    auto samples = _clip->sharedSamples();
    command.data = samples->data();
    command.frames = _clip->frames();
    command.channels = _clip->channels();
    command.start = std::max<std::int64_t>(frame, 0);
    // Moving the shared_ptr leaves the vector in place, so command.data still points at its
    // samples.
    _state = Mixer().Send(command, std::move(samples)) ? State::Playing : State::Stopped;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!CanPlay(clip, "PlayOneShot") || !EnsureRegistered()) return;
    AudioCommand command;
    command.kind = AudioCommand::Kind::PlayOneShot;
    command.slot = _slot;
    command.group = _group;
    // The NaN test comes first because std::max(NaN, 0) returns NaN.
    command.volumeScale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    auto samples = clip->sharedSamples();
    command.data = samples->data();
    command.frames = clip->frames();
    command.channels = clip->channels();
    Mixer().Send(command, std::move(samples));
}

void AudioSource::Pause() {
    if (CurrentState() != State::Playing) return;
    AudioCommand command;
    command.kind = AudioCommand::Kind::Pause;
    command.slot = _slot;
    if (Mixer().Send(command)) _state = State::Paused;
}

void AudioSource::UnPause() {
    if (CurrentState() != State::Paused) return;
    AudioCommand command;
    command.kind = AudioCommand::Kind::UnPause;
    command.slot = _slot;
    if (Mixer().Send(command)) _state = State::Playing;
}

void AudioSource::Stop() {
    // Stop is sent even if the own clip is already stopped, since one-shots may still be sounding.
    _state = State::Stopped;
    if (_slot < 0) return;
    AudioCommand command;
    command.kind = AudioCommand::Kind::Stop;
    command.slot = _slot;
    Mixer().Send(command);
}

AudioSource::State AudioSource::CurrentState() const {
    if (_state == State::Stopped || _slot < 0) return State::Stopped;
    const AudioVoices::Position position = Mixer().SourcePosition(_slot);
    // After a restart the slot may still report the previous play: with play 4 ended and play 5
    // just sent, its ended flag is ignored until the report carries 5.
    if (position.seq == _seq && position.ended) return State::Stopped;
    return _state;
}

bool AudioSource::isPlaying() const {
    return CurrentState() == State::Playing;
}

std::int64_t AudioSource::timeSamples() const {
    if (CurrentState() == State::Stopped) return 0;
    const AudioVoices::Position position = Mixer().SourcePosition(_slot);
    // Until the audio thread has taken this play up, the clip is at its start.
    return position.seq == _seq ? position.frame : 0;
}

double AudioSource::time() const {
    // No clip, or one that isn't loaded, gives rate 0 and so time 0; frame 22050 at 44100 Hz gives
    // 0.5.
    const int rate = _clip ? _clip->frequency() : 0;
    return rate > 0 ? static_cast<double>(timeSamples()) / rate : 0.0;
}

void AudioSource::OnDeactivate() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    Release();
}

}  // namespace platform

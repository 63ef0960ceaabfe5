// A component that plays audio clips through a mixer group.
//
// Its own clip: Play() starts it from frame 0 (restarting it if it plays or
// is paused, and letting paused one-shots go on), Pause() holds it where it
// is, UnPause() goes on from that frame, Stop() ends it and rewinds. A clip
// that does not loop ends by itself; isPlaying is then false and the
// position 0 again. PlayOneShot adds overlapping voices of any clip that end
// by themselves; Pause, UnPause and Stop act on those too, isPlaying and the
// position are the own clip's.
//
//   state     Play         Pause      UnPause          Stop     the clip ends
//   stopped   playing, 0   -          -                -        -
//   playing   playing, 0   paused     -                stopped  stopped, 0
//   paused    playing, 0   -          playing, where   stopped  -
//                                     it was held
//
// The position is the next frame the audio thread will play, as it last
// published it: it moves once per rendered block. Volume (0..1) applies from
// the next block. The group is taken when a voice starts.
//
// A source plays only while its component is active and its clip is loaded
// (otherwise Play logs a warning and does nothing); deactivating it stops it
// and destroying it also frees its place in the mixer. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioGroup.h"
#include "platform/scene/Component.h"

namespace platform {

class AudioMixer;

class AudioSource : public Component {
  public:
    // `mixer` null means AudioMixer::Main(); it must outlive the source.
    explicit AudioSource(AudioMixer* mixer = nullptr);
    // Copies the configuration (clip, volume, loop, group, mixer), not the
    // playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // A different clip stops the source first.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return _volume; }
    // Clamped to [0, 1]; a value that is not a number is ignored.
    void SetVolume(float volume);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    AudioGroup outputGroup() const { return _group; }
    void SetOutputGroup(AudioGroup group) { _group = group; }

    void Play();
    // As Play, from the clip's frame `frame` (clamped at 0; a looping clip
    // wraps, a one-shot clip past its end ends at once).
    void PlayFrom(std::int64_t frame);
    void Pause();
    void UnPause();
    void Stop();
    // Plays `clip` once at volume × `volumeScale` (clamped to >= 0),
    // overlapping whatever the source plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);

    // The own clip is playing (not paused, not ended).
    bool isPlaying() const;
    // The own clip's position in frames, and in seconds at the clip's rate.
    std::int64_t timeSamples() const;
    double time() const;

  protected:
    void OnDeactivate() override;
    void OnDestroy() override;

  private:
    enum class State { Stopped, Playing, Paused };

    AudioMixer& Mixer() const;
    bool EnsureRegistered();
    bool CanPlay(const std::shared_ptr<AudioClip>& clip, const char* what) const;
    // The state with the audio thread's report applied: a clip that ended
    // counts as stopped.
    State CurrentState() const;
    void Release();

    AudioMixer* _mixer;
    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.0f;
    bool _loop = false;
    AudioGroup _group = AudioGroup::Guitar;

    int _slot = -1;
    State _state = State::Stopped;
    std::uint32_t _seq = 0;
};

}  // namespace platform

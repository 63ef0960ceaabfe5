// The Song mode: the song plays by itself over the track's backing clip, but
// its notes on a string are heard only while the player keeps that string
// sounding (the mixer scales every voice by its string's gain while the
// mode is Song2). A tap on a string while the song plays shakes it and opens
// its gain (MIDIPlayer::Touch); a dot whose string's gain is strictly above
// `playGainLevel` when the song reaches it vanishes, the others stay.
//
// Requests, written to Play::state:
//   the track list's confirm   after 250 ms the countdown runs; its end
//                              requests Play (a newer confirm replaces a
//                              wait still pending; a count cut short
//                              requests nothing)
//   play button                Play when Idle at that moment, else Idle
//   reset button, Play::re     Stop(): Idle, the clip stopped
//   instrument change          Idle
//   a track (at once, then     Idle; the clip is the track's backing clip
//   each change)
//
// The backing clip follows the state. A track, a reset and Play::re re-arm
// the control; the first change of state after a re-arm plays the clip
// afresh, every later one resumes it on Play and otherwise fades it out over
// 0.1 s and pauses it. The clip always (re)starts where the song's clock is
// (the clock in the clip's frames): the fade runs on after the song has stopped,
// and a clip that merely went on from where it paused would end each pause
// 0.1 s further ahead.
//
// The view is active exactly while the scene is Play and the mode Song2;
// leaving fades the clip out over 0.3 s and then stops song and clip. Losing
// the focus or pausing the application stops both; coming back leaves them
// stopped. main thread
#pragma once

#include <cstdint>
#include <memory>

#include "hub/Play.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace playalong {

class Dot;

class Song2Mode : public platform::Component {
  public:
    // From the confirm to the countdown's start.
    static constexpr double CONFIRM_DELAY = 0.25;
    // The clip's fade on a pause, and on leaving the mode.
    static constexpr float PAUSE_FADE = 0.1f;
    static constexpr float LEAVE_FADE = 0.3f;

    Song2Mode() = default;
    // Copies the configuration.
    Song2Mode(const Song2Mode& other)
        : Component(other),
          audio(other.audio),
          playGainLevel(other.playGainLevel),
          fade(other.fade) {}
    ~Song2Mode() override;

    // ---- configuration (the scene's) ----
    // Plays the current track's backing clip.
    platform::AudioSource* audio = nullptr;
    // A reached dot vanishes when its string's gain is strictly above this.
    double playGainLevel = 0.1;
    // A vanishing dot's fade and shrink, in seconds.
    float fade = 0.25f;

    // The song to Idle, the clip stopped.
    void Stop();
    // The clip's frame for the song's clock `clock` (in output frames) when
    // the Pad group resamples the backing by `correction` (the output rate
    // ÷ 44 100; 0 or less: not known yet, no resampling).
    static std::int64_t ClipFrame(std::uint32_t clock, float correction);
    // The reaction to a dot the song reaches (installed as onDotPlayed).
    void DotPlayed(Dot& dot) const;

  protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

  private:
    // The source's clip, decoded in the background; the previous one let go.
    void SetClip(const std::shared_ptr<platform::AudioClip>& clip);
    void Rearm();
    void FollowState(Play::State s);
    // The clip from where the song's clock is.
    void PlayClipAtClock();
    void KillFade();

    bool _armed = true;
    platform::TweenPtr _fade;
    platform::Subscription _view;
    platform::SubscriptionBag _active;
};

}  // namespace playalong

// The play-along engine: lays the loaded song's note-on events out as dots on
// a track that slides past the strings, keeps the song position on the
// mixer's sample clock, runs the state (inherited from the hub's Play, so
// PlayEngine::state is Play::state), lights the strings of the next notes
// and plays notes on strings for the song modes.
//
// Time base: cp = clock ÷ song length (0 … 1); a dot's `timeline` is its
// note's start on the same scale. The track's pivot is (1 − cp, 0.5) and each
// pooled dot, anchored at the track's right edge, sits at (−start ×
// sample2pixel, 0), so a dot crosses the track's anchor (the now point) when
// cp reaches its timeline.
//
// Each frame, while active:
//   Idle    nothing (the track stands, the lighting stays);
//   Run2NN  the clock moves on by the frame's duration up to `to`; on `to`
//           (short of the song's end) the state becomes Idle there;
//   then, unless Idle: at or past the song's end the mixer stops and Init
//   runs and publishes `re`; otherwise the track moves and StringBehaviour.
// While the song plays (Play) the track is drawn from a position carried on
// smoothly between the clock's buffer-sized moves (TrackGlide); every timing
// decision (dots reached, lighting) reads the clock itself.
//
// Lighting: the strings of the notes sharing the first note's start after
// each load or Init; then, once a played dot lies behind the now point, the
// strings of the next chord after the last such dot (dots belong to one
// chord when their timelines are exactly equal); after the last chord has
// passed, it stays lit.
//
// Only the pictures of the dots that can reach the screen are on (see
// Dot::SetOnScreen): a song puts hundreds of dots on the strip, most of them
// off the screen, and drawing walks every picture that is on. Whether a
// picture can reach the screen is worked out again at every move of the
// strip and every frame (the screen may have changed size), with a picture's
// width to spare on either side; without a canvas every picture is on.
//
// In the Song mode the song always plays at its own tempo (the backing clip
// was recorded at it): the tempo offset is taken as 0 there.
//
// Without a loaded song, or with one without note-on events, there are no
// dots, nothing is lit and the state stays Idle (the setter refuses Play and
// Run2NN, see hub/Play.h).
//
// One component on the play screen; it registers itself as `instance` at
// creation. main thread
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "hub/Play.h"
#include "platform/rx/Rx.h"
#include "platform/scene/Component.h"
#include "playalong/TrackGlide.h"

namespace Midi {
class MIDIPlayer;
}

namespace platform {
class AudioMixer;
class RectTransform;
class Sprite;
}  // namespace platform

namespace GStrings {
class String;
}

namespace playalong {

class Dot;

class PlayEngine : public platform::Component, public Play {
  public:
    // The margin of the lighting's and the sprites' comparisons of a
    // timeline with cp.
    static constexpr double Tolerance = 1e-05;

    // ---- configuration (the scene's) ----
    // Track length in pixels per sample.
    float sample2pixel = 0.01f;
    // The track strip; the pooled dots are its children.
    platform::RectTransform* trackRect = nullptr;
    std::shared_ptr<platform::Sprite> dotPlaySprite;
    std::shared_ptr<platform::Sprite> dotDefaultSprite;
    // Every dot view there is; a load re-targets the first ones. No view is
    // created or destroyed at run time.
    std::vector<Dot*> pool;
    // Returns the recorder to idle on deactivation; empty: nothing to clear.
    std::function<void()> clearRecording;
    // The mixer whose output rate the clock counts in; null: the main one.
    platform::AudioMixer* outputMixer = nullptr;

    // ---- shared state (the run's) ----
    static inline PlayEngine* instance = nullptr;
    // The loaded song's dots, in note-on order (so in timeline order).
    static inline std::vector<Dot*> dots;
    // The active mode's reaction to a dot the song reaches while playing;
    // may be empty.
    static inline std::function<void(Dot&)> onDotPlayed;
    // Back to the start of the run (tests and fresh runs).
    static void ResetRunState();

    PlayEngine() = default;
    PlayEngine(const PlayEngine& other);
    ~PlayEngine() override;

    static Midi::MIDIPlayer* midiPlayer();
    static const std::vector<GStrings::String*>& strings();
    // The live engine's sprites (null without one).
    static std::shared_ptr<platform::Sprite> playedDot();
    // The name of MIDI note `note` as a dot shows it: C, C#, D … B in
    // English, До, До#, Ре … Си in Russian (no octave).
    static const char* NoteName(std::uint8_t note, bool russian);
    static std::shared_ptr<platform::Sprite> defaultDot();
    // The song position: clock ÷ length; 0 without a song.
    static double cp();

    // Re-initialise: Idle, clock 0, the track at its start, every dot
    // Reset(); then `action`, then InitLit(). Nothing without an instance.
    static void Init(const std::function<void()>& action = {});
    // Sounds `note` on the string the fretboard tables give it (at the
    // current clock) and shakes that string; nothing when no view has it.
    static void PlayString(std::uint8_t note);
    static void PlayStrings(std::span<const std::uint8_t> notes);

    // Each dot to its string's height (its own x kept).
    static void AlignDotsByString();
    // Unlit every string, then light those of the dots sharing the first
    // dot's timeline.
    static void InitLit();
    static void StringsBacklit(const Dot& dot);
    // The index of the first dot not yet played (dots.size() when all are):
    // every dot before it is played. Scans on from there start here.
    static std::size_t FirstUnplayed();

    // Handlers of the loaded song (null: none yet) and the tempo offset.
    void OnMidiLoaded(Midi::MIDIPlayer* player);
    void OnTempo(float tempo);
    // Marks reached dots (Play only) and lights the next chord.
    void StringBehaviour(double position);

    double s_time() const { return _sTime; }

  protected:
    void OnCreate() override;
    void OnFirstActive() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void Load(Midi::MIDIPlayer& player);
    // The strip's pivot for `position`, then ShowDotsOnScreen().
    void SetPivot(double position);
    // The pictures of the dots that can reach the screen on, the others
    // off; `everyDot` goes through all dots (after a load), otherwise only
    // those that crossed a screen edge since the last call.
    void ShowDotsOnScreen(bool everyDot = false);
    // Lights the strings of the dots from `first` on sharing its timeline.
    static void LightChord(std::size_t first);
    // The first dot whose timeline is greater than `timeline`, or
    // dots.size().
    static std::size_t FirstAfter(double timeline);
    double GlidePosition(Midi::MIDIPlayer& player, std::uint32_t total);

    double _sTime = 1.0 / 44100.0;
    // Dots before it are all played (only Init unmarks dots).
    static inline std::size_t _unplayed = 0;
    // The tempo offset the loaded song is timed with (0 in the Song mode,
    // whatever the slider says).
    static inline float _offset = 0.0f;
    // The dots a frame reached, held until all are marked (capacity kept).
    std::vector<Dot*> _reached;
    // The dots [_shownFrom, _shownTo) have their pictures on.
    std::size_t _shownFrom = 0;
    std::size_t _shownTo = 0;
    TrackGlide _glide;
    bool _gliding = false;
    platform::SubscriptionBag _active;
};

}  // namespace playalong

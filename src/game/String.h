// One string of the play screen: a full-width touch area (the Image on the
// view's own object) around the string's picture, the string's index, the
// note it sounds when plucked and the shake of a pluck.
//
// From its first activation the pointer entering the touch area publishes
// the view on Strings::taps, but only for the mouse (pointer id −1) or the
// first finger (0), and only while the view is at rest. The mouse strums
// only while its button is held, as a finger only while it touches: it
// counts when it is pressed on the view or enters it pressed, so moving the
// mouse across the strings to reach a button plays nothing. The view decides
// nothing about what a tap means: the active mode does, and tells the view
// what to play.
//
//   state     DoBehaviour() with a note        its shake ends
//   at rest   plucked: voice, shake            —
//   plucked   (no taps reach a plucked view)   at rest
//
// Play() and Shake() alone (the song modes) leave the state as it is.
//
// main thread
#pragma once

#include <cstdint>
#include <optional>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/rx/Subscription.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventHandlers.h"

namespace platform {
class Image;
struct PointerEventData;
}  // namespace platform

namespace GStrings {

class String : public platform::Component, public platform::IPointerDownHandler {
  public:
    // The shake of a pluck: 0.2 s, 10 units along the vertical axis only.
    static constexpr float SHAKE_SECONDS = 0.2f;
    static constexpr float SHAKE_STRENGTH = 10.0f;
    static constexpr int SHAKE_VIBRATO = 10;
    static constexpr float SHAKE_RANDOMNESS = 90.0f;
    // The tint of a lit string and of a string at rest.
    static constexpr platform::Color LIT{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr platform::Color UNLIT{1.0f, 1.0f, 1.0f, 1.0f};

    String() = default;
    // Copies the configuration (idx, image, note); the copy is at rest.
    String(const String& other);
    ~String() override;

    // ---- configuration (the scene's) ----
    // String index: 0 = lowest string … 5 = highest.
    int idx = 0;
    // The string's picture, tinted to light it.
    platform::Image* image = nullptr;

    // ---- state ----
    // The resting local position, recorded by the layout pass (Strings);
    // every shake starts from it and returns to it.
    platform::Vec3 origin;
    // The note a pluck sounds; empty: plucking plays nothing.
    std::optional<std::uint8_t> note;
    // The touch area: the Image on the view's own object, taken at its
    // first activation.
    platform::Image* raycast = nullptr;
    // The running shake, if any.
    platform::TweenPtr tween;
    // Being plucked: from DoBehaviour() until its shake ends. A plucked
    // view publishes no taps.
    bool isPlayed = false;

    // Starts a live voice of `n` on this string (MIDIPlayer::AddVoice(n,
    // idx)); no shake, no state change.
    void Play(std::uint8_t n);
    // With a note: plucked, Play(note), Shake(). Without: nothing.
    void DoBehaviour();
    // Back to `origin`, completing a running shake first (which ends its
    // pluck), then a new shake of the touch area; when it ends the view is
    // back at `origin` and at rest.
    void Shake();
    // Puts the view back at `origin` and ends a running shake and its pluck.
    void StopShake();
    // Tints `image` green / white.
    void Backlit();
    void Unlit();
    // Has the active sample bank decode `note` now, so that the first pluck
    // finds its samples.
    void ForceSampleLoading();

  protected:
    void OnFirstActive() override;
    void OnDestroy() override;
    void OnCloned(const platform::CloneMap& map) override;

    void OnPointerDown(platform::PointerEventData& data) override;

  private:
    void OnEnter(const platform::PointerEventData& data);
    void MoveTo(platform::Vec3 position);

    platform::Subscription _enter;
};

}  // namespace GStrings

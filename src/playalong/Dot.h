// One note dot on the play-along track: a pooled view that a song load
// re-targets at one note-on event (see PlayEngine). The view's image shows
// the engine's default sprite until the dot is reached, then its played
// sprite. main thread
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace GStrings {
class String;
}

namespace playalong {

class Dot : public platform::Component {
  public:
    Dot() = default;
    // Copies the configuration (the image); the copy is a fresh dot.
    Dot(const Dot& other) : Component(other), image(other.image), name(other.name) {}

    // ---- configuration (the scene's) ----
    platform::Image* image = nullptr;
    // The note's name on the picture (may be null); shown while the dot is
    // not reached, when the player has asked for note names.
    platform::Text* name = nullptr;

    // ---- state ----
    // The note's start as a fraction of the song's length (compared with
    // the engine's cp).
    double timeline = 0.0;
    std::uint8_t note = 0;
    // Reached and dealt with.
    bool played = false;
    // The string the note is shown on and played on; may be null.
    GStrings::String* string = nullptr;

    // `image` shows the engine's played sprite (and the name goes).
    void SetPlayedSprite();
    // The name shows `text` (the note's name in the system language).
    void SetName(const std::string& text);
    // The name is shown when `notReached` and note names are asked for.
    void ShowName(bool notReached);
    // Default sprite, not played, the view active, the image at scale 1 and
    // full alpha (its colour kept); a running Disappear is stopped.
    void Reset();
    // SetPlayedSprite(), then the image fades to alpha 0 and shrinks to
    // scale 0 over `fade` seconds; when the shrink ends the view is
    // deactivated.
    void Disappear(float fade);
    // Whether the picture can reach the screen. Off it, the picture's own
    // object is switched off, so that drawing the screen does not visit it;
    // the view itself keeps its state (it still stands for its note). A
    // picture on the view's own object is always left on.
    void SetOnScreen(bool onScreen);

  protected:
    void OnDestroy() override;

  private:
    void KillTweens();

    platform::TweenPtr _fade;
    platform::TweenPtr _shrink;
};

}  // namespace playalong

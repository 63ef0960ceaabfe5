// The alpha of a graphic's colour (red, green and blue kept) and of a canvas
// group: set at once, or tweened. main thread
#pragma once

#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Graphic;
class Image;
class Text;
}  // namespace platform

namespace util {

class Alpha {
  public:
    static void SetAlpha(platform::Image& image, float a);
    static void SetAlpha(platform::Text& textLabel, float a);

    // A tween of the alpha to `to` over `seconds` with the default ease,
    // started like any Tween::To; the caller sets its target.
    static platform::TweenPtr Fade(platform::CanvasGroup* group, float to, float seconds);
    static platform::TweenPtr Fade(platform::Graphic* graphic, float to, float seconds);
};

}  // namespace util

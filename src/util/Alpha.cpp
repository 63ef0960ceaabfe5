/*
 * Writes alpha directly for images and texts, or builds tweens that read and write it through a
 * pair of lambdas.
 */
#include "util/Alpha.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace util {

void Alpha::SetAlpha(platform::Image& image, float a) {
    image.color.a = a;
}

void Alpha::SetAlpha(platform::Text& textLabel, float a) {
    textLabel.color.a = a;
}

platform::TweenPtr Alpha::Fade(platform::CanvasGroup* group, float to, float seconds) {
    // The lambdas keep the raw pointer, so the group must stay alive until the tween ends or is
    // killed.
    return platform::Tween::To([group] { return group->alpha; },
                               [group](float a) { group->alpha = a; }, to, seconds);
}

platform::TweenPtr Alpha::Fade(platform::Graphic* graphic, float to, float seconds) {
    return platform::Tween::To([graphic] { return graphic->color.a; },
                               [graphic](float a) { graphic->color.a = a; }, to, seconds);
}

}  // namespace util

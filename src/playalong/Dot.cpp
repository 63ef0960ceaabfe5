/*
 * Drives one dot's picture through its life: Reset makes it fresh, SetPlayedSprite marks it
 * reached, and Disappear fades and shrinks it before its object goes off. Disappear's two tweens
 * are held in `_fade` and `_shrink`, and KillTweens stops them whenever the dot is reset, made to
 * disappear again or destroyed. A missing image or name label is tolerated throughout.
 */
#include "playalong/Dot.h"

#include "catalog/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "playalong/PlayEngine.h"

namespace playalong {

void Dot::SetPlayedSprite() {
    if (image) image->sprite = PlayEngine::playedDot();
    ShowName(false);
}

void Dot::SetName(const std::string& text) {
    if (name) name->text = text;
}

void Dot::ShowName(bool notReached) {
    if (name) name->gameObject().SetActive(notReached && catalog::Settings::noteNames.Value());
}

void Dot::Reset() {
    // Stopped first, or a tween still running would go on writing alpha and scale over the fresh
    // values set below.
    KillTweens();
    played = false;
    gameObject().SetActive(true);
    if (!image) return;
    image->sprite = PlayEngine::defaultDot();
    ShowName(true);
    image->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    image->color.a = 1.0f;
}

void Dot::Disappear(float fade) {
    SetPlayedSprite();
    KillTweens();
    // With no picture there is nothing to animate, so the dot goes off at once instead of after
    // `fade` seconds.
    if (!image) {
        gameObject().SetActive(false);
        return;
    }
    platform::Image* picture = image;
    _fade = platform::Tween::To([picture] { return picture->color.a; },
                                [picture](float a) { picture->color.a = a; }, 0.0f, fade);
    _shrink =
        platform::Tween::To([picture] { return picture->transform().LocalScale(); },
                            [picture](platform::Vec3 s) { picture->transform().SetLocalScale(s); },
                            platform::Vec3{0.0f, 0.0f, 0.0f}, fade)
            ->OnComplete([this] { gameObject().SetActive(false); });
}

void Dot::SetOnScreen(bool onScreen) {
    if (image && &image->gameObject() != &gameObject()) image->gameObject().SetActive(onScreen);
}

void Dot::OnDestroy() {
    KillTweens();
}

void Dot::KillTweens() {
    for (platform::TweenPtr* tween : {&_fade, &_shrink}) {
        if (*tween) (*tween)->Kill();
        tween->reset();
    }
}

}  // namespace playalong

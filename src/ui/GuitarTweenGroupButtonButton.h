// An instrument button of the game screen: a radio button of the Guitar
// group whose frame (`case_`) tips over about its x axis, greys, and whose
// amber backlight pulses while it is the chosen instrument. main thread
//
//   animation   case_ rotation      case_ colour         backlight
//   Select()    Euler (100, 0, 0)   grey (0.5,0.5,0.5)   alpha 0 ↔ 1 every 0.25 s,
//               in 0.5 s, shortest  in 0.5 s             for ever (kept in `t`)
//   Unselect()  identity in 0.5 s   white in 0.5 s       `t` killed where it stands,
//                                                        alpha → 0 in 0.05 s
//
// The engine's Transform turns about z only, so the button keeps the frame's
// Euler angles itself (caseEuler()) and shows a turn about x as the frame's
// vertical scale × cos(x), a turn about y as its horizontal scale × cos(y)
// (negative past 90°: the frame is seen from behind, flipped), and a turn
// about z as the Transform's rotation.
//
// At creation: the backlight's alpha goes to 0 (its colour kept), the group
// is Guitar, and `image` shows `ru` on a Russian system and `en` otherwise.
#pragma once

#include <memory>

#include "platform/math/Vector.h"
#include "platform/tween/Tween.h"
#include "ui/TweenGroupButton.h"

namespace platform {
class Image;
class RectTransform;
class Sprite;
}  // namespace platform

namespace ui {

class GuitarTweenGroupButtonButton : public TweenGroupButton {
  public:
    static constexpr float openDuration = 0.5f;

    // The instrument picture's frame, with an Image on its object (the
    // scene's "case"; `case` is a keyword).
    platform::RectTransform* case_ = nullptr;
    platform::Image* backlight = nullptr;
    platform::Image* image = nullptr;
    std::shared_ptr<platform::Sprite> en;
    std::shared_ptr<platform::Sprite> ru;
    // The running backlight pulse; set by Select().
    platform::TweenPtr t;

    using TweenGroupButton::Select;
    void Select() override;
    void Unselect() override;

    // The frame's Euler angles in degrees, and setting them (see above).
    platform::Vec3 caseEuler() const { return _caseEuler; }
    void SetCaseEuler(platform::Vec3 euler);

  protected:
    void OnCreate() override;

  private:
    // Tweens the frame's angles to `euler`, each axis the shorter way round.
    void RotateCase(platform::Vec3 euler);
    void TintCase(platform::Color color);

    platform::Vec3 _caseEuler;
    // The frame's scale at rest, which the x and y turns shrink.
    platform::Vec3 _caseScale{1.0f, 1.0f, 1.0f};
};

}  // namespace ui

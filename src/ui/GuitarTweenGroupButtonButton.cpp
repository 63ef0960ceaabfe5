/*
 * Plays an instrument button's selected and unselected looks as tweens on its frame and backlight.
 * Both looks take the same path: turn the frame, tint it, then stop the old backlight pulse before
 * driving the backlight again. The frame's turn is kept as stored angles, which the tween reads
 * and SetCaseEuler projects onto the RectTransform at each step. OnCreate has to come before the
 * first turn, because it records the rest scale that this projection multiplies.
 */
#include "ui/GuitarTweenGroupButtonButton.h"

#include <cmath>
#include <numbers>

#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "util/Alpha.h"

namespace ui {

namespace {

constexpr float BACKLIGHT_PULSE = 0.25f;
constexpr float BACKLIGHT_OFF = 0.05f;
constexpr platform::Color GREY{0.5f, 0.5f, 0.5f, 1.0f};
constexpr platform::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

float Cos(float degrees) {
    return static_cast<float>(std::cos(static_cast<double>(degrees) * std::numbers::pi / 180.0));
}

// `to` moved by whole turns to lie within half a turn of `from`.
float Nearest(float from, float to) {
    // The remainder lies between -180 and 180. From 270 to 0 the difference -270 becomes 90, so
    // the target is 360, not 0, and stored angles can leave the 0 to 360 range.
    const float delta = std::remainder(to - from, 360.0f);
    return from + delta;
}

}  // namespace

void GuitarTweenGroupButtonButton::OnCreate() {
    groupId = GroupId::Guitar;
    if (backlight) util::Alpha::SetAlpha(*backlight, 0.0f);
    if (image) {
        const bool russian =
            platform::Application::SystemLanguage() == platform::Application::Language::Russian;
        image->sprite = russian ? ru : en;
    }
    if (case_) _caseScale = case_->LocalScale();
}

void GuitarTweenGroupButtonButton::SetCaseEuler(platform::Vec3 euler) {
    _caseEuler = euler;
    // The angles are stored even without a frame, so caseEuler() and the next turn's starting
    // point still follow the tween.
    if (!case_) return;
    case_->SetLocalRotation(euler.z);
    // Scaling from the rest scale, not the current one, keeps the steps from compounding. At x =
    // 100 the cosine is about -0.17, so the frame ends thin and flipped.
    case_->SetLocalScale({_caseScale.x * Cos(euler.y), _caseScale.y * Cos(euler.x), _caseScale.z});
}

void GuitarTweenGroupButtonButton::RotateCase(platform::Vec3 euler) {
    const platform::Vec3 from = _caseEuler;
    const platform::Vec3 to{Nearest(from.x, euler.x), Nearest(from.y, euler.y),
                            Nearest(from.z, euler.z)};
    platform::Tween::To([this] { return _caseEuler; },
                        [this](platform::Vec3 e) { SetCaseEuler(e); }, to, openDuration)
        ->SetTarget(this);
}

void GuitarTweenGroupButtonButton::TintCase(platform::Color color) {
    platform::Image* frame = case_ ? case_->gameObject().GetComponent<platform::Image>() : nullptr;
    if (!frame) return;
    platform::Tween::To([frame] { return frame->color; },
                        [frame](platform::Color c) { frame->color = c; }, color, openDuration)
        ->SetTarget(this);
}

void GuitarTweenGroupButtonButton::Select() {
    RotateCase({100.0f, 0.0f, 0.0f});
    TintCase(GREY);
    // The pulse loops without end, so a repeated Select must stop the earlier one, or two tweens
    // would drive the same alpha.
    if (t) t->Kill();
    t = nullptr;
    if (platform::Image* light = backlight) {
        t = util::Alpha::Fade(light, 1.0f, BACKLIGHT_PULSE)
                ->SetLoops(-1, platform::LoopType::Yoyo)
                ->SetTarget(this);
    }
}

void GuitarTweenGroupButtonButton::Unselect() {
    RotateCase({0.0f, 0.0f, 0.0f});
    TintCase(WHITE);
    if (t) t->Kill();
    t = nullptr;
    if (platform::Image* light = backlight) {
        // This fade ends by itself, so it is not kept in `t`.
        util::Alpha::Fade(light, 0.0f, BACKLIGHT_OFF)->SetTarget(this);
    }
}

}  // namespace ui

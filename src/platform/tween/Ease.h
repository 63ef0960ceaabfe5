#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The easing curves a tween can follow. Each maps the linear progress of one
// loop, 0..1, to the eased progress; every curve maps 0 to 0 and 1 to 1
// exactly. Back and Elastic overshoot in between (values outside 0..1).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease of every tween that is not given one.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The eased progress for linear progress t. t is clamped to 0..1. Any thread.
float EaseValue(Ease ease, float t);

// The curve named as the enumerator is spelt ("OutQuad"); case-sensitive.
// Empty for an unknown name. Any thread.
std::optional<Ease> ParseEase(std::string_view name);

// The name ParseEase accepts for `ease`. Any thread.
std::string_view EaseName(Ease ease);

}  // namespace platform

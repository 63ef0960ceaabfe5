/*
 * Turns linear progress into eased progress and translates curves to and from their names.
 * EaseValue settles both ends itself and passes only the open interval between them to Curve,
 * which works in double and leans on the power and bounce helpers. ParseEase and EaseName search
 * the same table, so the two directions agree.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform {

namespace {

constexpr double PI = std::numbers::pi;
// Weight of the backward pull. InBack falls to about -0.1 near t = 0.42 before it climbs; OutBack
// mirrors that with a peak of about 1.1 near t = 0.58.
constexpr double BACK = 1.70158;
constexpr double BACK_IN_OUT = BACK * 1.525;
// Angle per unit of 10t: one wave per 3 units, so a wave takes 0.3 of the loop. InOutElastic
// counts in 20t with 4.5 units per wave, 0.225 of the loop.
constexpr double ELASTIC = 2.0 * PI / 3.0;
constexpr double ELASTIC_IN_OUT = 2.0 * PI / 4.5;

// The size must equal the number of rows: a spare slot would hold Linear with an empty name, and
// ParseEase would then accept an empty string. A new enumerator needs a row here and a case in
// Curve.
constexpr std::array<std::pair<Ease, std::string_view>, 31> NAMES{{
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

// In-curve of power n, its mirror and the two halves joined.
double InPow(double t, int n) {
    return std::pow(t, n);
}
double OutPow(double t, int n) {
    return 1.0 - std::pow(1.0 - t, n);
}
double InOutPow(double t, int n) {
    return t < 0.5 ? std::pow(2.0, n - 1) * std::pow(t, n)
                   : 1.0 - std::pow(-2.0 * t + 2.0, n) / 2.0;
}

// Four parabolas of equal steepness. As n = d * d, each reaches 1 where it meets the next, and the
// added constants are the low points of the later three. t = 0.5 falls in the second: 0.125 *
// 0.125 + 0.75 = 0.765625.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double Curve(Ease ease, double t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * PI / 2.0);
        case Ease::OutSine:
            return std::sin(t * PI / 2.0);
        case Ease::InOutSine:
            return -(std::cos(PI * t) - 1.0) / 2.0;
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return OutPow(t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        case Ease::InExpo:
            // At t = 0 this is 2^-10, about 0.001, and OutExpo falls short of 1 by as much at t =
            // 1, so the exact ends depend on EaseValue.
            return std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                           : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2)) + 1.0) / 2.0;
        case Ease::InBack:
            return (BACK + 1.0) * t * t * t - BACK * t * t;
        case Ease::OutBack:
            return 1.0 + (BACK + 1.0) * std::pow(t - 1.0, 3) + BACK * std::pow(t - 1.0, 2);
        case Ease::InOutBack:
            return t < 0.5
                       ? std::pow(2.0 * t, 2) * ((BACK_IN_OUT + 1.0) * 2.0 * t - BACK_IN_OUT) / 2.0
                       : (std::pow(2.0 * t - 2.0, 2) *
                              ((BACK_IN_OUT + 1.0) * (2.0 * t - 2.0) + BACK_IN_OUT) +
                          2.0) /
                             2.0;
        case Ease::InElastic:
            // The 10.75 sets the phase: at t = 1 the angle is -0.75 * ELASTIC, a quarter turn
            // back, so the sine is -1 and the result 1.
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * ELASTIC);
        case Ease::OutElastic:
            return std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * ELASTIC) + 1.0;
        case Ease::InOutElastic:
            return t < 0.5 ? -(std::pow(2.0, 20.0 * t - 10.0) *
                               std::sin((20.0 * t - 11.125) * ELASTIC_IN_OUT)) /
                                 2.0
                           : std::pow(2.0, -20.0 * t + 10.0) *
                                     std::sin((20.0 * t - 11.125) * ELASTIC_IN_OUT) / 2.0 +
                                 1.0;
        case Ease::InBounce:
            return 1.0 - OutBounce(1.0 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0
                           : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only by a value outside the enumerators, which then runs as Linear.
    return t;
}

}  // namespace

float EaseValue(Ease ease, float t) {
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(Curve(ease, t));
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (const auto& [ease, text] : NAMES) {
        if (text == name) return ease;
    }
    return std::nullopt;
}

// The view points into a string literal, so it stays valid; a value without a row gives an empty
// view.
std::string_view EaseName(Ease ease) {
    for (const auto& [value, text] : NAMES) {
        if (value == ease) return text;
    }
    return {};
}

}  // namespace platform

/*
 * Turns linear progress into eased progress by closed formulas, keeping no state between calls.
 * Evaluate clamps its input first and then picks the formula; the helpers for the back, elastic
 * and bounce shapes get their progress already clamped. One table of names, indexed by the enum's
 * value, serves the conversion between an ease and its text in both directions.
 */
#include "Engine/Tween/Easing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Engine
{
namespace
{

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float BackOvershoot = 1.70158f; // about 10 % overshoot, the customary amount
constexpr float BackInOutOvershoot = BackOvershoot * 1.525f;

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet at 1. The second runs from 1/d to 2/d around 1.5/d: at its edges n * (0.5/d)^2 is 0.25, and
// 0.25 + 0.75 = 1.
float OutBounce(float t) noexcept
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d)
    {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d)
    {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Elastic(Ease ease, float t) noexcept
{
    // The formulas miss one end slightly: OutElastic at 1 would give about 1.0005, as the wave has
    // only faded to 2^-10 by then. Both ends are therefore answered directly.
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float c4 = 2.0f * Pi / 3.0f;
    constexpr float c5 = 2.0f * Pi / 4.5f;
    switch (ease)
    {
    case Ease::InElastic:
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
    case Ease::OutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
    default:
        return t < 0.5f
                   ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                   : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5) / 2.0f + 1.0f;
    }
}

float Back(Ease ease, float t) noexcept
{
    constexpr float c1 = BackOvershoot;
    constexpr float c3 = c1 + 1.0f;
    constexpr float c2 = BackInOutOvershoot;
    switch (ease)
    {
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    default:
        // Both halves give 0.5 at t = 0.5, so the curve does not jump where they meet.
        return t < 0.5f
                   ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                   : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    }
}

// Must keep the order of Ease: Name indexes it by the enum's value and FromName casts the index
// back.
constexpr std::array<std::string_view, EaseCount> Names{
    "Linear",     "InQuad",       "OutQuad",   "InOutQuad", "InCubic",     "OutCubic",  "InOutCubic",
    "InSine",     "OutSine",      "InOutSine", "InBack",    "OutBack",     "InOutBack", "InElastic",
    "OutElastic", "InOutElastic", "InBounce",  "OutBounce", "InOutBounce",
};

} // namespace

float Easing::Evaluate(Ease ease, float t) noexcept
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (ease)
    {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InSine:
        return 1.0f - std::cos(t * Pi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * Pi / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1.0f) / 2.0f;
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack:
        return Back(ease, t);
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic:
        return Elastic(ease, t);
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half plays the bounce at double speed and half height: t = 0.25 gives (1 -
        // OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

std::string_view Easing::Name(Ease ease) noexcept
{
    const int index = static_cast<int>(ease);
    return index >= 0 && index < EaseCount ? Names[static_cast<size_t>(index)] : std::string_view{};
}

// The match is exact, case included; an unknown name gives nullopt, which leaves the fallback to
// the caller.
std::optional<Ease> Easing::FromName(std::string_view name) noexcept
{
    for (int i = 0; i < EaseCount; ++i)
        if (Names[static_cast<size_t>(i)] == name)
            return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace Engine

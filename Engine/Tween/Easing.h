#pragma once
// Easing functions: how a tween's progress in [0, 1] maps onto its value. In and out ends are
// exact (0 -> 0, 1 -> 1); back and elastic overshoot in between, bounce stays in [0, 1].

#include <functional>
#include <optional>
#include <string_view>

namespace Engine
{

// Linear is first: a configuration that names no ease gets it.
enum class Ease
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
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

inline constexpr int EaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// A custom ease, e.g. an animation curve: progress in [0, 1] to eased progress.
using EaseFunction = std::function<float(float)>;

class Easing
{
public:
    // The eased progress; `t` is clamped to [0, 1].
    [[nodiscard]] static float Evaluate(Ease ease, float t) noexcept;
    // "Linear", "InQuad", ... as configuration files spell them.
    [[nodiscard]] static std::string_view Name(Ease ease) noexcept;
    [[nodiscard]] static std::optional<Ease> FromName(std::string_view name) noexcept;
};

} // namespace Engine

#pragma once
// Insets of the four edges of a rectangle, in pixels or interface units depending on where
// they come from.

#include "Engine/Core/Math.h"

#include <cmath>

namespace TarnModules::SafeArea
{

struct SafeAreaOffsets
{
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;

    // x scales left and right, y scales bottom and top.
    friend SafeAreaOffsets operator*(const SafeAreaOffsets& o, Engine::Vector2 s) noexcept
    {
        return {o.left * s.x, o.right * s.x, o.bottom * s.y, o.top * s.y};
    }
    friend SafeAreaOffsets operator/(const SafeAreaOffsets& o, Engine::Vector2 s) noexcept
    {
        return {o.left / s.x, o.right / s.x, o.bottom / s.y, o.top / s.y};
    }
    friend SafeAreaOffsets operator+(const SafeAreaOffsets& a, const SafeAreaOffsets& b) noexcept
    {
        return {a.left + b.left, a.right + b.right, a.bottom + b.bottom, a.top + b.top};
    }
    friend SafeAreaOffsets operator-(const SafeAreaOffsets& a, const SafeAreaOffsets& b) noexcept
    {
        return {a.left - b.left, a.right - b.right, a.bottom - b.bottom, a.top - b.top};
    }

    // Each field within the engine's float tolerance.
    [[nodiscard]] static bool Equals(const SafeAreaOffsets& x, const SafeAreaOffsets& y) noexcept
    {
        return Near(x.left, y.left) && Near(x.right, y.right) && Near(x.bottom, y.bottom) &&
               Near(x.top, y.top);
    }
    // None of the four is not-a-number.
    [[nodiscard]] bool IsValid() const noexcept
    {
        return !std::isnan(left) && !std::isnan(right) && !std::isnan(bottom) && !std::isnan(top);
    }

private:
    [[nodiscard]] static bool Near(float a, float b) noexcept
    {
        // Relative for large values, absolute near zero.
        const float scale = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-5f);
        return std::fabs(a - b) < scale;
    }
};

} // namespace TarnModules::SafeArea

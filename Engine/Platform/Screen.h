#pragma once
// Facts about the screen the game draws on: size in pixels, density and the safe rectangle.

#include "Engine/Core/Math.h"

namespace Engine
{

struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    [[nodiscard]] bool Contains(const Vector2& p) const noexcept
    {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Screen
{
public:
    [[nodiscard]] static int Width() noexcept;
    [[nodiscard]] static int Height() noexcept;
    [[nodiscard]] static float Dpi() noexcept;
    // The part of the screen free of notches and rounded corners; the whole screen by default.
    [[nodiscard]] static Rect SafeArea() noexcept;

    static void SetSize(int width, int height) noexcept;
    static void SetDpi(float dpi) noexcept;
    static void SetSafeArea(const Rect& area) noexcept;
};

} // namespace Engine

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

enum class ScreenOrientation
{
    Portrait,  // taller than wide
    Landscape, // as wide as tall, or wider
};

// Pixels of the screen's edges covered by a notch or rounded corners.
struct ScreenMargins
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    friend bool operator==(const ScreenMargins&, const ScreenMargins&) = default;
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
    // Back to the whole screen, whatever its size.
    static void ClearSafeArea() noexcept;
    [[nodiscard]] static ScreenOrientation Orientation() noexcept;

    // Unsafe margins that follow the screen's size (a phone's notch on a desktop window): the
    // safe area is the screen less these, clamped by ClampMargins. Replaces SetSafeArea.
    static void SetSafeAreaMargins(const ScreenMargins& margins) noexcept;
    // Margins that fit a screen of this size: not-a-number and negative margins become 0, and
    // the two margins of an axis together keep at most half of it, shrunk in proportion.
    [[nodiscard]] static ScreenMargins ClampMargins(const ScreenMargins& margins, int width,
                                                    int height) noexcept;
};

} // namespace Engine

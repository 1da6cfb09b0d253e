/*
 * Keeps the screen's size, density and safe area in file-level variables shared by the static
 * methods of Screen. The safe area has two possible sources, a fixed rectangle or margins, and
 * setting one clears the other. Margins are stored as given and clamped at each read, so they
 * follow later size changes.
 */
#include "Engine/Platform/Screen.h"

#include <optional>

namespace Engine
{
namespace
{
int g_width = 1280;
int g_height = 720;
float g_dpi = 96.0f;
std::optional<Rect> g_safeArea;
std::optional<ScreenMargins> g_margins;

float Within(float v, int length) noexcept
{
    const auto most = static_cast<float>(length);
    return v > 0.0f ? (v < most ? v : most) : 0.0f; // not-a-number becomes 0 too
}

// With a length of 100, margins of 40 and 60 exceed the 50 allowed, so both are scaled by 0.5 to
// 20 and 30.
void FitPair(float& a, float& b, float length) noexcept
{
    const float most = length / 2.0f;
    if (a + b <= most)
        return;
    const float scale = most / (a + b);
    a *= scale;
    b *= scale;
}
} // namespace

int Screen::Width() noexcept
{
    return g_width;
}
int Screen::Height() noexcept
{
    return g_height;
}
float Screen::Dpi() noexcept
{
    return g_dpi;
}
Rect Screen::SafeArea() noexcept
{
    if (g_margins)
    {
        const ScreenMargins m = ClampMargins(*g_margins, g_width, g_height);
        // Rectangles start at the bottom left, so y is the bottom margin, not the top one.
        return {m.left, m.bottom, g_width - m.left - m.right, g_height - m.bottom - m.top};
    }
    return g_safeArea ? *g_safeArea
                      : Rect{0.0f, 0.0f, static_cast<float>(g_width), static_cast<float>(g_height)};
}
void Screen::SetSize(int width, int height) noexcept
{
    // Sizes of zero or less become 1, so neither dimension is ever zero or negative.
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
}
void Screen::SetDpi(float dpi) noexcept
{
    g_dpi = dpi;
}
void Screen::SetSafeArea(const Rect& area) noexcept
{
    g_safeArea = area;
    g_margins.reset();
}

void Screen::ClearSafeArea() noexcept
{
    g_safeArea.reset();
    g_margins.reset();
}

ScreenOrientation Screen::Orientation() noexcept
{
    return g_height > g_width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

void Screen::SetSafeAreaMargins(const ScreenMargins& margins) noexcept
{
    g_margins = margins;
    g_safeArea.reset();
}

ScreenMargins Screen::ClampMargins(const ScreenMargins& margins, int width, int height) noexcept
{
    ScreenMargins m{Within(margins.left, width), Within(margins.top, height), Within(margins.right, width),
                    Within(margins.bottom, height)};
    // Within must run first: an infinite margin would make the scale 0 and the product
    // not-a-number.
    FitPair(m.left, m.right, static_cast<float>(width));
    FitPair(m.bottom, m.top, static_cast<float>(height));
    return m;
}

} // namespace Engine

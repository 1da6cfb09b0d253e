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
    return g_safeArea ? *g_safeArea
                      : Rect{0.0f, 0.0f, static_cast<float>(g_width), static_cast<float>(g_height)};
}
void Screen::SetSize(int width, int height) noexcept
{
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
}

} // namespace Engine

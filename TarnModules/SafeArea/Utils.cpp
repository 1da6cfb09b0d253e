/*
 * Turns the screen's safe rectangle into margins for its four edges and rescales them for
 * interface elements. It also insets element rectangles and builds names that list the chosen
 * sides. The functions keep no state, and the pixel margins are read anew from the screen at each
 * call.
 */
#include "TarnModules/SafeArea/Utils.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"

#include <algorithm>

namespace TarnModules::SafeArea
{

SafeAreaOffsets Utils::GetSafeAreaOffsets() noexcept
{
    const Engine::Rect safe = Engine::Screen::SafeArea();
    const auto width = static_cast<float>(Engine::Screen::Width());
    const auto height = static_cast<float>(Engine::Screen::Height());
    // Right and top are what remains beyond the safe rectangle: with width 1000, x 40 and safe
    // width 920, right is 1000 - 960 = 40. The clamp keeps them at zero when the rectangle reaches
    // past the screen.
    return {safe.x, std::max(0.0f, width - (safe.x + safe.width)), safe.y,
            std::max(0.0f, height - (safe.y + safe.height))};
}

SafeAreaOffsets Utils::GetScaledSafeAreaOffsets(const Engine::Canvas& rootCanvas,
                                                const Engine::Transform& transform)
{
    const Engine::Vector3 own = transform.LossyScale();
    const Engine::Vector3 canvas = rootCanvas.GetTransform().LossyScale();
    const float factor = rootCanvas.ScaleFactor();
    // For the root canvas's own transform the ratio is 1, so 80 pixels at factor 2 become 40
    // units.
    const Engine::Vector2 scale{own.x / canvas.x / factor, own.y / canvas.y / factor};
    return GetSafeAreaOffsets() * scale;
}

Engine::Rect Utils::GetScreenRect(const Engine::RectTransform& transform)
{
    return transform.ScreenRect();
}

Engine::Rect Utils::GetScreenRect(const Engine::RectTransform& transform, const SafeAreaOffsets& offsets)
{
    const Engine::Rect r = transform.ScreenRect();
    return {r.x + offsets.left, r.y + offsets.bottom, r.width - offsets.left - offsets.right,
            r.height - offsets.bottom - offsets.top};
}

std::string Utils::GenerateName(std::string_view prefix, bool left, bool right, bool bottom, bool top)
{
    std::string sides;
    const std::pair<bool, const char*> all[] = {
        {left, "left"}, {right, "right"}, {bottom, "bottom"}, {top, "top"}};
    for (const auto& [chosen, name] : all)
        if (chosen)
            sides += (sides.empty() ? "" : ", ") + std::string(name);
    if (sides.empty())
        return std::string(prefix);
    return std::string(prefix) + " (" + sides + ")";
}

} // namespace TarnModules::SafeArea

#pragma once
// The device's unsafe margins and the rectangles of interface elements, in pixels and in
// the units of an element.

#include "Engine/Platform/Screen.h"
#include "TarnModules/SafeArea/SafeAreaOffsets.h"

#include <string>
#include <string_view>

namespace Engine
{
class Canvas;
class RectTransform;
class Transform;
} // namespace Engine

namespace TarnModules::SafeArea
{

class Utils
{
public:
    // The screen's unsafe margins in pixels.
    [[nodiscard]] static SafeAreaOffsets GetSafeAreaOffsets() noexcept;
    // The margins in the units of `transform` under `rootCanvas`.
    [[nodiscard]] static SafeAreaOffsets GetScaledSafeAreaOffsets(const Engine::Canvas& rootCanvas,
                                                                  const Engine::Transform& transform);
    // The element's rectangle on the screen in pixels, optionally inset by `offsets` (pixels).
    [[nodiscard]] static Engine::Rect GetScreenRect(const Engine::RectTransform& transform);
    [[nodiscard]] static Engine::Rect GetScreenRect(const Engine::RectTransform& transform,
                                                    const SafeAreaOffsets& offsets);
    // "prefix (left, top)" naming the chosen sides, or the prefix alone.
    [[nodiscard]] static std::string GenerateName(std::string_view prefix, bool left, bool right, bool bottom,
                                                  bool top);
};

} // namespace TarnModules::SafeArea

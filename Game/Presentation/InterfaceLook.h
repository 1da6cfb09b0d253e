#pragma once
// The interface's one look: panels, buttons, badges and bar frames drawn as rounded
// polygons styled from the assets in resources/UI/Styles, and the safe area that keeps a
// screen's content clear of a notch.

#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"

#include <string_view>

namespace Engine
{
class GameObject;
}

namespace Game::InterfaceLook
{

inline constexpr std::string_view PANEL_STYLE = "UI/Styles/Panel";
inline constexpr std::string_view PANEL_ROUNDING = "UI/Styles/PanelRounding";
inline constexpr std::string_view BUTTON_STYLE = "UI/Styles/Button";
inline constexpr std::string_view BUTTON_ROUNDING = "UI/Styles/ButtonRounding";
inline constexpr std::string_view BADGE_STYLE = "UI/Styles/Badge";
inline constexpr std::string_view BADGE_ROUNDING = "UI/Styles/BadgeRounding";
inline constexpr std::string_view BAR_FRAME_STYLE = "UI/Styles/BarFrame";
inline constexpr std::string_view BAR_ROUNDING = "UI/Styles/BarRounding";

using TarnModules::ProceduralPolygons::ProceduralPolygon;

// A backdrop for a group of elements; the pointer passes through it.
ProceduralPolygon& Panel(Engine::GameObject& object);
// The face of a button: hit by the pointer, tinted by the button.
ProceduralPolygon& Button(Engine::GameObject& object);
// A small rounded tag behind a number or an icon; the pointer passes through it.
ProceduralPolygon& Badge(Engine::GameObject& object);
// The frame around a bar's fill; the pointer passes through it.
ProceduralPolygon& BarFrame(Engine::GameObject& object);

// A child of the canvas object `canvasRoot` stretched over the canvas less the unsafe
// margins: the screen's buttons and texts go under it.
Engine::GameObject& AddSafeArea(Engine::GameObject& canvasRoot);

} // namespace Game::InterfaceLook

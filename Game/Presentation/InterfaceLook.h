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
inline constexpr std::string_view CARD_STYLE = "UI/Styles/Card";
inline constexpr std::string_view CARD_ROUNDING = "UI/Styles/CardRounding";

// The HUD's buttons are gold; a style's white body takes the colour of its graphic.
inline constexpr Engine::Color BUTTON_GOLD{0.96f, 0.71f, 0.16f, 1.0f};

using TarnModules::ProceduralPolygons::ProceduralPolygon;

// A backdrop for a group of elements; the pointer passes through it.
ProceduralPolygon& Panel(Engine::GameObject& object);
// The face of a button in `fill`: hit by the pointer, tinted by the button.
ProceduralPolygon& Button(Engine::GameObject& object, const Engine::Color& fill = BUTTON_GOLD);
// Turns a polygon dressed by this look into a button face (the button's look and rounding).
void RestyleAsButton(Engine::GameObject& object);
// A screen's card or field in `fill`, hit by the pointer like the image it stands for.
ProceduralPolygon& Card(Engine::GameObject& object, const Engine::Color& fill);
// A small rounded tag behind a number or an icon; the pointer passes through it.
ProceduralPolygon& Badge(Engine::GameObject& object);
// The frame around a bar's fill; the pointer passes through it.
ProceduralPolygon& BarFrame(Engine::GameObject& object);

// A child of the canvas object `canvasRoot` stretched over the canvas less the unsafe
// margins: the screen's buttons and texts go under it.
Engine::GameObject& AddSafeArea(Engine::GameObject& canvasRoot);
// Moves the content of a built screen into a safe area: every child of `canvasRoot` except
// those stretched over the whole canvas (shades, backgrounds, input surfaces), which keep
// covering the screen. The safe area takes the place of the first child moved.
Engine::GameObject& MoveIntoSafeArea(Engine::GameObject& canvasRoot);

} // namespace Game::InterfaceLook

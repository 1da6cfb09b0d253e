#pragma once
// Dresses a ship's health bar for the picture: the fill in the ship's side colour (blue for
// the player, red for the bot), and the bar as wide as the ship looks on screen, so that a
// dreadnought's bar is longer than a skiff's in any view.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class Image;
class RectTransform;
} // namespace Engine

namespace Game
{

class Ship;

class HealthBarLook final : public Engine::Component
{
public:
    Engine::Ref<Ship> ship;
    Engine::Ref<Engine::Image> fill;
    Engine::Ref<Engine::RectTransform> bar; // the pinned element whose width is set
    float hullLength = 2.0f;                // world units, bow to stern
    float shareOfShip = 0.8f;               // of the ship's length on screen
    float minWidth = 28.0f;                 // canvas units
    float maxWidth = 170.0f;
    float height = 9.0f;

    // The bar's width for a ship that spans `shipPixels` on screen, at `scale` pixels per unit.
    [[nodiscard]] float WidthFor(float shipPixels, float scale) const noexcept;

    // After the camera has moved.
    void LateUpdate() override;
};

} // namespace Game

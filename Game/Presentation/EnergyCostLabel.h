#pragma once
// Shows a docked ship's energy cost ("<sprite=0>3": the energy sign, then the cost) as an
// interface text pinned over the ship; the text follows the ship's label holder.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/CanvasTexture.h"

#include <string>

namespace Engine
{
class Text;
}

namespace Game
{

class EnergyCostText;
class Health;

class EnergyCostLabel final : public Engine::Component
{
public:
    Engine::Ref<EnergyCostText> source;
    Engine::Ref<Engine::Text> text;
    // The docked ship's health: a sunk docked ship's cost goes away with it.
    Engine::Ref<Health> health;

    void OnEnable() override { Refresh(); }
    void LateUpdate() override { Refresh(); }

    // A small lightning bolt, the game's sign for energy.
    [[nodiscard]] static const Engine::Sprite& EnergySign();

private:
    void Refresh();
    std::string m_shown;
};

} // namespace Game

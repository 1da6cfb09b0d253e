#pragma once
// Keeps the bomb unmistakable, free or in tow: a glowing ring on the water around it and a
// marker bobbing over it, both upright whatever the towing hull does, in the colour of the
// side that tows it (the bomb's own yellow while free). Goes away with the bomb.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

#include <cstdint>
#include <memory>

namespace Engine
{
class GameObject;
class Material;
} // namespace Engine

namespace Game
{

class Bomb;

class BombMarker final : public Engine::Component
{
public:
    Engine::Ref<Bomb> bomb;
    Engine::Ref<Engine::GameObject> ring;       // lies on the water under the bomb
    Engine::Ref<Engine::GameObject> pointer;    // floats over it
    std::shared_ptr<Engine::Material> material; // of both, recoloured by side
    float ringHeight = 0.15f;                   // world units: over the crests
    float pointerHeight = 2.0f;                 // world units over the bomb
    float bobAmplitude = 0.15f;                 // world units
    float bobSpeed = 3.0f;                      // radians a second
    float spinSpeed = 90.0f;                    // degrees a second

    // The side whose colour the marker shows now.
    [[nodiscard]] int32_t ShownSide() const noexcept { return m_shownSide; }

    // After the bomb has moved; removes itself once the bomb is gone.
    void LateUpdate() override;

private:
    int32_t m_shownSide = -1; // none yet
    float m_time = 0.0f;
};

} // namespace Game

#pragma once
// Foam and waves around a body while it is near the water line; the effect stays on the
// surface as the body bobs.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Engine
{
class ParticleSystem;
}

namespace Game
{

class WaterWavesEffect final : public Engine::Component
{
public:
    static constexpr float SURFACE_OFFSET = 0.05f; // world units above the level, clear of the water mesh

    Engine::Ref<Engine::ParticleSystem> particleSystem;
    float maxAboveWater = 0.5f; // world units
    float minBelowWater = 0.5f; // world units

    // After the bodies have moved for the frame.
    void LateUpdate() override;
};

} // namespace Game

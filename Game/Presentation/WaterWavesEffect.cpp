/*
 * Once a frame, compares this object's height with the water level, starts or stops the particles
 * to match and moves them to the surface height.
 */
#include "Game/Presentation/WaterWavesEffect.h"

#include "Engine/Core/Transform.h"
#include "Engine/Render/ParticleSystem.h"
#include "Game/Presentation/SeaWaterSurface.h"
#include "GameModules/Frame/ObjectTracker.h"

namespace Game
{

void WaterWavesEffect::LateUpdate()
{
    Engine::ParticleSystem* particles = particleSystem.Get();
    if (!particles)
        return;
    bool on = false;
    float height = 0.0f;
    if (const SeaWaterSurface* surface = ObjectTracker::GetAny<SeaWaterSurface>())
    {
        const float level = surface->GetWaterSurfaceLevel();
        const float y = GetTransform().Position().y;
        height = level + SURFACE_OFFSET;
        // Both ends are excluded: with the default margins and a level of 2, y must lie strictly
        // between 1.5 and 2.5.
        on = y < level + maxAboveWater && y > level - minBelowWater;
    }
    if (on && !particles->IsPlaying())
        particles->Play(true);
    else if (!on && particles->IsPlaying())
        particles->Stop(true);
    Engine::Transform& effect = particles->GetTransform();
    const Engine::Vector3 position = effect.Position();
    effect.SetPosition({position.x, height, position.z});
}

} // namespace Game

/*
 * Polls the ship's height until it is at or below a water surface, then spawns one timed splash at
 * that level and ends its own work. Nothing is checked while the passive is set.
 */
#include "Game/Presentation/ShipLandingSplashesEffect.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/Passive.h"
#include "Game/Presentation/SeaWaterSurface.h"
#include "GameModules/Frame/ObjectTracker.h"

namespace Game
{

void ShipLandingSplashesEffect::Awake()
{
    if (!passive)
        passive = GetComponent<Passive>();
}

void ShipLandingSplashesEffect::Update()
{
    // The pending check keeps a component already marked for destruction from splashing again.
    if (IsSetPassive(passive.Get()) || IsDestroyPending())
        return;
    const Engine::Vector3 position = GetTransform().Position();
    for (SeaWaterSurface* surface : ObjectTracker::Get<SeaWaterSurface>())
    {
        if (!surface)
            continue;
        const float level = surface->GetWaterSurfaceLevel();
        // Equal heights count as contact; a surface still below the ship is passed over and the
        // next one tried.
        if (position.y > level)
            continue;
        if (splashEffectTemplate)
        {
            const InterfaceLinking* linking = InterfaceLinking::Find();
            Engine::GameObject& splash =
                Engine::Instantiate(splashEffectTemplate, {position.x, level + SPLASH_OFFSET, position.z},
                                    Engine::IdentityRotation, linking ? linking->effects.Get() : nullptr);
            Engine::Destroy(splash, SPLASH_LIFETIME);
        }
        // Reached without a template too, so the polling ends at first contact either way.
        Engine::Destroy(*this); // once per ship
        return;
    }
}

} // namespace Game

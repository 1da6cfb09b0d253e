/*
 * Compares the object's height with the water level each frame and spawns a short-lived effect
 * when it sinks through. OnEnable looks up the water and sets the starting side; Update flips that
 * side and calls Splash on entry.
 */
#include "Game/Presentation/SeaWaterDropSplash.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Presentation/SeaWaterSurface.h"
#include "GameModules/Frame/ObjectTracker.h"

namespace Game
{

void SeaWaterDropSplash::OnEnable()
{
    m_seaWaterSurface = ObjectTracker::GetAny<SeaWaterSurface>();
    m_interfaceLinking = InterfaceLinking::Find();
    // An object that is already below the level when the water is found counts as in it, so it
    // makes no splash until it has risen out and dropped back.
    if (const SeaWaterSurface* surface = m_seaWaterSurface.Get())
        m_isInWater = GetTransform().Position().y < surface->GetWaterSurfaceLevel();
}

void SeaWaterDropSplash::Update()
{
    if (!m_seaWaterSurface)
    {
        // A scene's water may wake after the objects placed with it.
        OnEnable();
        if (!m_seaWaterSurface)
            return;
    }
    const float y = GetTransform().Position().y;
    const float level = m_seaWaterSurface->GetWaterSurfaceLevel();
    // With a level of 0 and the default 0.1, entry needs y below -0.1 and exit y above 0.1; at
    // 0.05 the state stays as it was.
    if (!m_isInWater && y < level - splashLevelEpsilon)
    {
        m_isInWater = true;
        Splash(level);
    }
    else if (m_isInWater && y > level + splashLevelEpsilon)
        m_isInWater = false;
}

void SeaWaterDropSplash::Splash(float level)
{
    if (!particlesTemplate)
        return;
    const Engine::Vector3 position = GetTransform().Position();
    Engine::Transform* parent = m_interfaceLinking ? m_interfaceLinking->effects.Get() : nullptr;
    // Particles leave along the effect's forward: turned to face up.
    Engine::GameObject& splash =
        Engine::Instantiate(particlesTemplate, {position.x, level + SPLASH_OFFSET, position.z},
                            Engine::LookRotation(Engine::Vectors::Up, Engine::Vectors::Forward), parent);
    Engine::Destroy(splash, SPLASH_LIFETIME);
}

} // namespace Game

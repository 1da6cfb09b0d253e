#pragma once
// A splash each time a falling object (a cannonball, a harpoon) enters the water. The state
// changes only beyond a band around the level, so bobbing at the surface splashes once.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

class InterfaceLinking;
class SeaWaterSurface;

class SeaWaterDropSplash final : public Engine::Component
{
public:
    static constexpr float SPLASH_OFFSET = 0.01f;  // world units above the level
    static constexpr float SPLASH_LIFETIME = 5.0f; // seconds

    Engine::Template particlesTemplate;
    float splashLevelEpsilon = 0.1f; // world units either side of the level

    [[nodiscard]] bool IsInWater() const noexcept { return m_isInWater; }

    void OnEnable() override;
    void Update() override;

private:
    void Splash(float level);

    bool m_isInWater = false;
    Engine::Ref<SeaWaterSurface> m_seaWaterSurface;
    Engine::Ref<InterfaceLinking> m_interfaceLinking;
};

} // namespace Game

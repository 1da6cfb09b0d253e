#pragma once
// One splash where a launched ship first meets the water; the component then removes itself.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

class Passive;

class ShipLandingSplashesEffect final : public Engine::Component
{
public:
    static constexpr float SPLASH_OFFSET = 0.03f;  // world units above the level
    static constexpr float SPLASH_LIFETIME = 5.0f; // seconds

    Engine::Template splashEffectTemplate;
    Engine::Ref<Passive> passive; // the same object's when empty

    void Awake() override;
    void Update() override;
};

} // namespace Game

#pragma once
// The match scene's three containers: launched ships, projectiles and transient effects.
// One per match scene, found through the object tracker.

#include "Engine/Core/Component.h"
#include "Engine/Core/Transform.h"

namespace Game
{

class InterfaceLinking final : public Engine::Component
{
public:
    Engine::Ref<Engine::Transform> ships;
    Engine::Ref<Engine::Transform> projectiles;
    Engine::Ref<Engine::Transform> effects;

    void Awake() override;

    // The scene's linking, or null.
    [[nodiscard]] static InterfaceLinking* Find();
};

} // namespace Game

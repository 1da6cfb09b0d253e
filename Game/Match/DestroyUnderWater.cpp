/*
 * Checks the height every frame; a maxDepth of 10 triggers at y = -10 or lower.
 */
#include "Game/Match/DestroyUnderWater.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Game/Match/Health.h"

namespace Game
{

void DestroyUnderWater::Awake()
{
    m_health = GetComponent<Health>();
}

void DestroyUnderWater::Update()
{
    if (GetTransform().Position().y > -m_maxDepth)
        return;
    if (Health* health = m_health.Get())
        health->Kill(nullptr);
    // The kill may already have requested destruction, so it is not requested twice.
    if (!GetGameObject().IsDestroyPending())
        Engine::Destroy(GetGameObject());
}

} // namespace Game

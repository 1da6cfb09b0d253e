/*
 * On creation, looks for another object of the same name and either destroys its own object or
 * keeps it across scene loads.
 */
#include "Game/Frame/DontDestroy.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

#include <vector>

namespace Game
{

void DontDestroy::Awake()
{
    Engine::World& world = GetGameObject().GetWorld();
    std::vector<DontDestroy*> all;
    world.FindObjectsOfType(all);
    // Objects already marked for destruction don't count, or a dying namesake would take this one
    // with it.
    for (const DontDestroy* other : all)
        if (other != this && !other->GetGameObject().IsDestroyPending() &&
            other->GetGameObject().Name() == GetGameObject().Name())
        {
            Engine::Destroy(GetGameObject());
            return;
        }
    world.KeepAcrossLoads(GetGameObject());
}

} // namespace Game

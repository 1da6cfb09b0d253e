/*
 * Stores the time scale in the current world, negatives as zero.
 */
#include "Engine/Core/Time.h"

#include "Engine/Core/World.h"

namespace Engine
{

void Time::SetTimeScale(float scale) noexcept
{
    if (World* world = World::TryCurrent())
        world->MutableTime().timeScale = scale < 0.0f ? 0.0f : scale;
}

} // namespace Engine

/*
 * Reads the level from the transform on each call, so moving the object moves the water for its
 * callers.
 */
#include "Game/Presentation/SeaWaterSurface.h"

#include "Engine/Core/Transform.h"
#include "GameModules/Frame/TrackedObject.h"

namespace Game
{

float SeaWaterSurface::GetWaterSurfaceLevel() const noexcept
{
    return GetTransform().Position().y;
}

void SeaWaterSurface::Awake()
{
    Track(*this);
}

} // namespace Game

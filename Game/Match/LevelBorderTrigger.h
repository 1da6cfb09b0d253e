#pragma once
// Marks a trigger volume along the edge of the level; DestroyIfTooFar reacts to touching it.

#include "Engine/Core/Component.h"

namespace Game
{

class LevelBorderTrigger final : public Engine::Component
{
};

} // namespace Game

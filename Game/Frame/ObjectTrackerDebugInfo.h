#pragma once
// Marks the kept object "ObjectTrackerDebugInfo" that start-up leaves behind; it has no
// behaviour of its own.

#include "Engine/Core/Component.h"

namespace Game
{

class ObjectTrackerDebugInfo final : public Engine::Component
{
};

} // namespace Game

#pragma once
// Keeps its scene object across scene loads, so that only one object of a given name
// survives: a later copy with the same name destroys itself (the older survivor wins).

#include "Engine/Core/Component.h"

namespace Game
{

class DontDestroy final : public Engine::Component
{
public:
    // Acts as soon as the object is created, so a duplicate is never kept.
    void Awake() override;
};

} // namespace Game

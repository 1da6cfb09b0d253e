#pragma once
// Puts a lost free bomb back in the middle of the sea: one that drifted too far or stayed
// under water too long.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Game
{

class KeepTheBombVisible final : public Engine::Component
{
public:
    static constexpr Engine::Vector3 RESET_POSITION{0.0f, -1.0f, 0.0f}; // floats up from here

    float maxHorizontalDistance = 0.0f; // largest |x| of a free bomb, world units
    float maxVerticatDistance = 0.0f;   // largest |z| of a free bomb, world units
    float maxUnderWaterTime = 4.0f;     // seconds

    void LateUpdate() override;
};

} // namespace Game

#pragma once
// Turns an object steadily about one of its own axes.

#include "Engine/Core/Component.h"

namespace Game
{

class AlwaysRotate final : public Engine::Component
{
public:
    // Axis flags; only a single one of them rotates anything.
    static constexpr int X = 1;
    static constexpr int Y = 2;
    static constexpr int Z = 4;

    int axis = Y;
    float rotationSpeed = 90.0f; // degrees per second

    void LateUpdate() override;
};

} // namespace Game

#pragma once
// The water plane: its level is its own world height. Tracked, so effects find it.

#include "Engine/Core/Component.h"

namespace Game
{

class SeaWaterSurface final : public Engine::Component
{
public:
    [[nodiscard]] float GetWaterSurfaceLevel() const noexcept;

    void Awake() override;
};

} // namespace Game

#pragma once
// The side a body belongs to.

#include "Engine/Core/Component.h"

#include <cstdint>

namespace Game
{

class PlayerId final : public Engine::Component
{
public:
    static constexpr int32_t Neutral = 0;     // nobody's: the free bomb, an unowned attachment
    static constexpr int32_t LocalPlayer = 1; // the player on this device
    static constexpr int32_t Bot = 2;         // the computer opponent

    explicit PlayerId(int32_t id = Neutral) noexcept : Id(id) {}

    int32_t Id;
};

} // namespace Game

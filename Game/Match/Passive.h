#pragma once
// A passive body takes no part in the fight: it does not propel itself, enemy weapons ignore
// it, it cannot tow the bomb and the too-far rule leaves it alone. A passive attachment does
// not use its weapon.

#include "Engine/Core/Component.h"

namespace Game
{

class Passive final : public Engine::Component
{
public:
    explicit Passive(bool isPassive = false) noexcept : IsPassive(isPassive) {}

    bool IsPassive;
};

// True when `passive` exists and is set (a body without the component is active).
[[nodiscard]] inline bool IsSetPassive(const Passive* passive) noexcept
{
    return passive && passive->IsPassive;
}

} // namespace Game

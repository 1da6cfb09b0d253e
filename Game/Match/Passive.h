#pragma once
// A passive body takes no part in the fight: it does not propel itself, enemy weapons ignore
// it, it cannot tow the bomb and the too-far rule leaves it alone. A passive attachment does
// not use its weapon.

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"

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

// IsSetPassive for one object that is asked about on every frame or step: the component found
// is kept, and the answer stays the one a fresh look-up gives (a component never changes
// objects, one added later comes after it, and a destroyed one's handle is cleared).
class PassiveLookup
{
public:
    [[nodiscard]] bool IsSet(const Engine::GameObject& object)
    {
        if (!m_passive)
            m_passive = object.GetComponent<Passive>();
        return IsSetPassive(m_passive.Get());
    }

private:
    Engine::Ref<Passive> m_passive;
};

} // namespace Game

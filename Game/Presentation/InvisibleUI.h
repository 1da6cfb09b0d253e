#pragma once
// A process-wide switch that hides every marked interface element (for clean captures);
// elements made while it is on hide themselves at once.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Game
{

class InterfaceGroup;

class InvisibleUI final : public Engine::Component
{
public:
    [[nodiscard]] static bool IsInvisible() noexcept { return s_isInvisible; }
    static void ToggleInvisible() { SetInvisible(!s_isInvisible); }
    // Stores the flag and applies it to every live element of the current world.
    static void SetInvisible(bool isInvisible);

    void Awake() override;

private:
    void Apply(bool isInvisible);

    static inline bool s_isInvisible = false;
    Engine::Ref<InterfaceGroup> m_canvasGroup; // on the element's object, added when missing
};

} // namespace Game

#pragma once
// A push button that also tells pollers whether it is held and whether it became held in
// this frame.

#include "Engine/UI/Button.h"

namespace Game
{

class ButtonExposed final : public Engine::Button
{
public:
    [[nodiscard]] bool isPressed() const noexcept { return IsPressed(); }
    // True during exactly one frame's updates after the button becomes held.
    [[nodiscard]] bool isPressedThisFrame() const noexcept { return IsPressed() && !m_wasPressed; }

    void LateUpdate() override { m_wasPressed = IsPressed(); }

private:
    bool m_wasPressed = false; // held at the end of the previous frame
};

} // namespace Game

#pragma once
// An alpha over a whole interface subtree: every graphic below is drawn with its tint's
// alpha set to the group's.

#include "Engine/Core/Component.h"

namespace Game
{

class InterfaceGroup final : public Engine::Component
{
public:
    [[nodiscard]] float Alpha() const noexcept { return m_alpha; }
    void SetAlpha(float alpha);

    // Graphics added below after a change follow it from the next frame.
    void LateUpdate() override;

private:
    void ApplyToGraphics() const;

    float m_alpha = 1.0f;
};

} // namespace Game

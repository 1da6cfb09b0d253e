#pragma once
// Removes a body that has sunk out of sight: at or below -maxDepth it is killed (when it has
// a Health) and destroyed.

#include "Engine/Core/Component.h"

namespace Game
{

class Health;

class DestroyUnderWater final : public Engine::Component
{
public:
    explicit DestroyUnderWater(float maxDepth = 10.0f) noexcept : m_maxDepth(maxDepth) {}

    [[nodiscard]] float MaxDepth() const noexcept { return m_maxDepth; }
    void SetMaxDepth(float depth) noexcept { m_maxDepth = depth; }

    void Awake() override;
    void Update() override;

private:
    float m_maxDepth; // world units below the surface
    Engine::Ref<Health> m_health;
};

} // namespace Game

#pragma once
// A finger graphic whose visibility the drag-and-drop components drive through showFinger.
// It is shown only while showFinger is set, the primary mouse button is held and
// ShouldBeVisible agrees; in this game ShouldBeVisible never does, so the finger stays hidden.

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

#include <memory>

namespace Engine
{
class RectTransform;
}

namespace Game
{

struct SimulationConfig;

class MouseFinger final : public Engine::Component
{
public:
    [[nodiscard]] bool showFinger() const noexcept { return m_showFinger; }
    void setShowFinger(bool show) noexcept { m_showFinger = show; }

    [[nodiscard]] Engine::RectTransform* Finger() const noexcept { return m_finger.Get(); }
    void SetFinger(Engine::RectTransform* finger) noexcept { m_finger = finger; }
    // Kept for the finger's look; not read here.
    void SetConfig(std::shared_ptr<const SimulationConfig> config) noexcept { m_config = std::move(config); }

    [[nodiscard]] bool ShouldBeVisible() const noexcept { return false; }

    void LateUpdate() override;

private:
    Engine::Ref<Engine::RectTransform> m_finger;
    std::shared_ptr<const SimulationConfig> m_config;
    bool m_showFinger = false;
};

} // namespace Game

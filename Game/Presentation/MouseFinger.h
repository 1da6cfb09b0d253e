#pragma once
// A finger graphic whose visibility the drag-and-drop components drive through showFinger.
// It is shown only while showFinger is set, the primary mouse button is held and
// ShouldBeVisible agrees, and it follows the mouse. With a touch screen the player's own
// finger is the indicator; with a mouse the graphic stands in for it, so that a drag reads
// as a finger carrying the ship.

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

    // True unless the graphic is switched off (a game that never wants it).
    [[nodiscard]] bool ShouldBeVisible() const noexcept { return m_visibleWithMouse; }
    void SetVisibleWithMouse(bool visible) noexcept { m_visibleWithMouse = visible; }

    void LateUpdate() override;

private:
    Engine::Ref<Engine::RectTransform> m_finger;
    std::shared_ptr<const SimulationConfig> m_config;
    bool m_showFinger = false;
    bool m_visibleWithMouse = true;
};

} // namespace Game

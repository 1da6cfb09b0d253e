#pragma once
// The directional light of the scene: it shines along its transform's forward. The renderer
// uses the first enabled one; with none, a default light from above.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Engine
{

class Light final : public Component
{
public:
    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] Color GetColor() const noexcept { return m_color; }
    void SetColor(const Color& color) noexcept { m_color = color; }
    [[nodiscard]] float Intensity() const noexcept { return m_intensity; }
    void SetIntensity(float intensity) noexcept { m_intensity = intensity; }
    // Light that reaches every surface whatever its facing.
    [[nodiscard]] Color Ambient() const noexcept { return m_ambient; }
    void SetAmbient(const Color& ambient) noexcept { m_ambient = ambient; }
    // The direction the light travels, in world space.
    [[nodiscard]] Vector3 Direction() const noexcept;

private:
    Color m_color = Color::White();
    float m_intensity = 1.0f;
    Color m_ambient{0.35f, 0.38f, 0.45f, 1.0f};
};

} // namespace Engine

#pragma once
// How a surface is drawn: a shader kind, a main colour, an optional texture, and named colour
// and number properties that components may change at run time (side colours, water tuning).
// Materials are shared between renderers; `MeshRenderer::GetMaterial` makes a renderer's own copy.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine
{

class Texture;

enum class ShaderKind
{
    Lit,      // one directional light plus ambient
    Unlit,    // colour times texture
    Water,    // a grid displaced by waves over time, lit
    Particle, // soft camera-facing quads, alpha blended
};

class Material
{
public:
    static constexpr std::string_view MainColor = "color";
    // Water properties, with their defaults.
    static constexpr std::string_view WaveHeight = "waveHeight"; // world units, 0.15
    static constexpr std::string_view WaveLength = "waveLength"; // world units, 6
    static constexpr std::string_view WaveSpeed = "waveSpeed";   // world units a second, 1.5
    static constexpr std::string_view CrestColor = "crestColor"; // colour of wave tops, white

    explicit Material(ShaderKind kind = ShaderKind::Lit, Color color = Color::White(),
                      std::string name = "Material");

    // In the block pool: a ship spawned in a window clones its side's materials.
    [[nodiscard]] std::shared_ptr<Material> Clone() const
    {
        return std::allocate_shared<Material>(PoolAllocator<Material>(), *this);
    }

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] ShaderKind Kind() const noexcept { return m_kind; }
    void SetKind(ShaderKind kind) noexcept { m_kind = kind; }

    [[nodiscard]] Color GetColor() const noexcept { return m_color; }
    void SetColor(const Color& color) noexcept { m_color = color; }
    // Named colours; "color" is the main colour. Unknown names answer white.
    [[nodiscard]] Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& color);
    [[nodiscard]] bool HasColor(std::string_view name) const;
    [[nodiscard]] float GetFloat(std::string_view name, float fallback = 0.0f) const;
    void SetFloat(std::string_view name, float value);

    [[nodiscard]] const std::shared_ptr<Texture>& GetTexture() const noexcept { return m_texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { m_texture = std::move(texture); }

    // Drawn after the opaque surfaces, blended, without writing depth.
    [[nodiscard]] bool IsTransparent() const noexcept
    {
        return m_kind == ShaderKind::Particle || m_color.a < 0.999f;
    }

private:
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::string m_name;
    ShaderKind m_kind;
    Color m_color;
    std::shared_ptr<Texture> m_texture; // shared: textures are assets
    std::unordered_map<std::string, Color, NameHash, std::equal_to<>> m_colors;
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> m_floats;
};

} // namespace Engine

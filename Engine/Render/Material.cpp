/*
 * Reads and writes a material's named properties. The main colour's name is routed to m_color;
 * other names live in hash maps, so HasColor is true for the main colour even when nothing was
 * set.
 */
#include "Engine/Render/Material.h"

namespace Engine
{

Material::Material(ShaderKind kind, Color color, std::string name)
    : m_name(std::move(name)), m_kind(kind), m_color(color)
{
}

Color Material::GetColor(std::string_view name) const
{
    if (name == MainColor)
        return m_color;
    // The map's hash and comparison are transparent, so searching builds no std::string.
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view name, const Color& color)
{
    if (name == MainColor)
        m_color = color;
    else
        m_colors.insert_or_assign(std::string(name), color);
}

bool Material::HasColor(std::string_view name) const
{
    return name == MainColor || m_colors.find(name) != m_colors.end();
}

float Material::GetFloat(std::string_view name, float fallback) const
{
    auto it = m_floats.find(name);
    return it == m_floats.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view name, float value)
{
    m_floats.insert_or_assign(std::string(name), value);
}

} // namespace Engine

#pragma once
// The 32 named layers of game objects and the masks made of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine
{

struct LayerMask
{
    uint32_t value = 0;

    [[nodiscard]] constexpr bool Contains(int layer) const noexcept
    {
        return layer >= 0 && layer < 32 && (value & (1u << layer)) != 0;
    }
    [[nodiscard]] static constexpr LayerMask Of(int layer) noexcept
    {
        return {layer >= 0 && layer < 32 ? 1u << layer : 0u};
    }
    [[nodiscard]] static constexpr LayerMask All() noexcept { return {0xFFFFFFFFu}; }
    [[nodiscard]] constexpr LayerMask operator|(LayerMask other) const noexcept
    {
        return {value | other.value};
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

class Layers
{
public:
    static constexpr int Count = 32;
    static constexpr int Default = 0;

    // Names a layer; the game names its layers once at start-up.
    static void SetName(int layer, std::string name);
    [[nodiscard]] static const std::string& Name(int layer);
    // The layer with that name, or -1.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    // A mask of the named layers; unknown names are ignored.
    [[nodiscard]] static LayerMask Mask(std::initializer_list<std::string_view> names);
};

} // namespace Engine

/*
 * Keeps the layer names in one table, indexed by layer number, and searches it to turn names back
 * into numbers and masks.
 */
#include "Engine/Core/Layers.h"

#include <array>

namespace Engine
{
namespace
{
std::array<std::string, Layers::Count>& Names()
{
    static std::array<std::string, Layers::Count> names = []
    {
        std::array<std::string, Layers::Count> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

void Layers::SetName(int layer, std::string name)
{
    if (layer >= 0 && layer < Count)
        Names()[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& Layers::Name(int layer)
{
    // The result is a reference, so an out-of-range layer needs a string that outlives the call.
    static const std::string none;
    return layer >= 0 && layer < Count ? Names()[static_cast<size_t>(layer)] : none;
}

int Layers::NameToLayer(std::string_view name)
{
    // Unnamed layers hold empty strings, so without the empty test "" would find layer 3. Of
    // duplicate names the lowest layer wins.
    for (int i = 0; i < Count; ++i)
        if (!name.empty() && Names()[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

LayerMask Layers::Mask(std::initializer_list<std::string_view> names)
{
    LayerMask mask;
    // An unknown name gives -1, for which Of returns no bits. "Water" and "UI" give bits 4 and 5,
    // 0x30.
    for (std::string_view name : names)
        mask = mask | LayerMask::Of(NameToLayer(name));
    return mask;
}

} // namespace Engine

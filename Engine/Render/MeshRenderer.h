#pragma once
// Draws a mesh with one material per sub-mesh (slot). Materials are shared assets until
// `GetMaterial` is asked: then the renderer gets its own copy, so that changing its colour
// changes only this renderer.

#include "Engine/Core/Component.h"

#include <memory>
#include <vector>

namespace Engine
{

class Material;
class Mesh;

class MeshRenderer final : public Component
{
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);

    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] const std::shared_ptr<Mesh>& GetMesh() const noexcept { return m_mesh; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }

    [[nodiscard]] int MaterialCount() const noexcept { return static_cast<int>(m_materials.size()); }
    // The material in a slot as assigned (shared or this renderer's own copy); null when none.
    [[nodiscard]] const std::shared_ptr<Material>& SharedMaterial(int slot = 0) const;
    void SetSharedMaterial(std::shared_ptr<Material> material, int slot = 0);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the slot's material, made on first call.
    [[nodiscard]] Material* GetMaterial(int slot = 0);
    // Whether the slot holds this renderer's own copy.
    [[nodiscard]] bool HasOwnMaterial(int slot = 0) const;

    [[nodiscard]] bool IsVisible() const noexcept { return m_visible; }
    void SetVisible(bool visible) noexcept { m_visible = visible; }

private:
    std::shared_ptr<Mesh> m_mesh;
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<bool> m_own; // per slot: the material is this renderer's copy
    bool m_visible = true;
};

} // namespace Engine

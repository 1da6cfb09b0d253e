#pragma once
// Draws a mesh with one material per sub-mesh (slot). Materials are shared assets until
// `GetMaterial` is asked: then the renderer gets its own copy, so that changing its colour
// changes only this renderer.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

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

    // A simpler mesh (with the same sub-mesh slots) drawn while this renderer is small on
    // screen: while its mesh's bounding sphere, scaled with the object, has a radius under
    // `belowPixels` pixels. Null: always the mesh.
    void SetLowDetail(std::shared_ptr<Mesh> mesh, float belowPixels);
    [[nodiscard]] const std::shared_ptr<Mesh>& LowDetailMesh() const noexcept { return m_lowDetail; }
    [[nodiscard]] float LowDetailBelowPixels() const noexcept { return m_lowDetailBelowPixels; }
    // A still simpler mesh (same slots) for below a smaller radius than the simpler mesh's: a
    // merged mesh whose parts go simpler at different sizes. Used only with a simpler mesh set.
    void SetLowerDetail(std::shared_ptr<Mesh> mesh, float belowPixels);
    [[nodiscard]] const std::shared_ptr<Mesh>& LowerDetailMesh() const noexcept { return m_lowerDetail; }
    [[nodiscard]] float LowerDetailBelowPixels() const noexcept { return m_lowerDetailBelowPixels; }
    // The mesh to draw with this transform where one world unit covers `pixelsPerUnit` pixels.
    [[nodiscard]] Mesh* MeshToDraw(const Matrix4& localToWorld, float pixelsPerUnit) const noexcept;

    [[nodiscard]] bool IsVisible() const noexcept { return m_visible; }
    void SetVisible(bool visible) noexcept { m_visible = visible; }

private:
    std::shared_ptr<Mesh> m_mesh;
    std::shared_ptr<Mesh> m_lowDetail;
    float m_lowDetailBelowPixels = 0.0f;
    std::shared_ptr<Mesh> m_lowerDetail;
    float m_lowerDetailBelowPixels = 0.0f;
    // Pooled: every ship part spawned in a window has its renderer.
    std::vector<std::shared_ptr<Material>, PoolAllocator<std::shared_ptr<Material>>> m_materials;
    std::vector<bool, PoolAllocator<bool>> m_own; // per slot: the material is this renderer's copy
    bool m_visible = true;
};

} // namespace Engine

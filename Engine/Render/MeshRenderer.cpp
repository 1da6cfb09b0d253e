#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"

#include <stdexcept>

namespace Engine
{

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : m_mesh(std::move(mesh))
{
    SetSharedMaterial(std::move(material));
}

void MeshRenderer::OnEnable()
{
    GetGameObject().GetWorld().GetSystem<Renderer>().Register(*this);
}

void MeshRenderer::OnDisable()
{
    if (Renderer* renderer = GetGameObject().GetWorld().FindSystem<Renderer>())
        renderer->Unregister(*this);
}

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial(int slot) const
{
    // The method returns a reference, so an empty slot needs a null pointer that outlives the
    // call.
    static const std::shared_ptr<Material> none;
    return slot >= 0 && slot < MaterialCount() ? m_materials[static_cast<size_t>(slot)] : none;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material, int slot)
{
    if (slot < 0)
        throw std::out_of_range("MeshRenderer::SetSharedMaterial: slot");
    if (slot >= MaterialCount())
    {
        // Slots skipped over stay null: setting slot 2 on an empty renderer makes three slots,
        // with 0 and 1 empty.
        m_materials.resize(static_cast<size_t>(slot) + 1);
        m_own.resize(static_cast<size_t>(slot) + 1, false);
    }
    m_materials[static_cast<size_t>(slot)] = std::move(material);
    m_own[static_cast<size_t>(slot)] = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials)
{
    // Moves the pointers one by one, as the pooled vector has another allocator type and cannot
    // take over the argument's storage.
    m_materials.assign(std::make_move_iterator(materials.begin()), std::make_move_iterator(materials.end()));
    m_own.assign(m_materials.size(), false);
}

Material* MeshRenderer::GetMaterial(int slot)
{
    if (slot < 0 || slot >= MaterialCount() || !m_materials[static_cast<size_t>(slot)])
        return nullptr;
    const size_t i = static_cast<size_t>(slot);
    if (!m_own[i])
    {
        m_materials[i] = m_materials[i]->Clone();
        m_own[i] = true;
    }
    return m_materials[i].get();
}

void MeshRenderer::SetLowDetail(std::shared_ptr<Mesh> mesh, float belowPixels)
{
    m_lowDetail = std::move(mesh);
    m_lowDetailBelowPixels = belowPixels;
}

void MeshRenderer::SetLowerDetail(std::shared_ptr<Mesh> mesh, float belowPixels)
{
    m_lowerDetail = std::move(mesh);
    m_lowerDetailBelowPixels = belowPixels;
}

Mesh* MeshRenderer::MeshToDraw(const Matrix4& localToWorld, float pixelsPerUnit) const noexcept
{
    if (!m_lowDetail || !m_mesh)
        return m_mesh.get();
    // The lengths of the matrix's first three columns are the scales along each axis. A 2 by 2 by
    // 2 box at scale 3 has a scaled half diagonal of about 5.2, so at 10 pixels a unit its radius
    // is about 52 pixels.
    const Vector3 half = m_mesh->GetBounds().Size() * 0.5f;
    const Vector3 scaled(glm::length(Vector3(localToWorld[0])) * half.x,
                         glm::length(Vector3(localToWorld[1])) * half.y,
                         glm::length(Vector3(localToWorld[2])) * half.z);
    const float pixels = glm::length(scaled) * pixelsPerUnit;
    // Tested first, because a radius under the smaller limit is normally under the larger one too.
    if (m_lowerDetail && pixels < m_lowerDetailBelowPixels)
        return m_lowerDetail.get();
    return pixels < m_lowDetailBelowPixels ? m_lowDetail.get() : m_mesh.get();
}

bool MeshRenderer::HasOwnMaterial(int slot) const
{
    return slot >= 0 && slot < MaterialCount() && m_own[static_cast<size_t>(slot)];
}

} // namespace Engine

/*
 * Keeps local poses and derives world poses through the parent links. Pose setters take a new
 * stamp from one shared counter, and the cached world pose of a deeper transform is reused only
 * while the newest relevant stamp on its way to the root is unchanged. World-space setters first
 * convert into the parent's space. Reparenting updates the links and the pose before the world
 * refreshes the active flags, because that refresh can run component hooks.
 */
#include "Engine/Core/Transform.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <stdexcept>

namespace Engine
{

Vector3 Transform::NestedPosition() const noexcept
{
    // Needs a parent; Position() comes here only when there is a grandparent too.
    const uint64_t above = m_parent->Version();
    // With the parent at 7, m_movedAt at 5 and a turn of this object at 9, the key stays 7 and the
    // kept position is reused.
    const uint64_t version = above > m_movedAt ? above : m_movedAt;
    if (m_positionVersion != version)
    {
        m_position = m_parent->TransformPoint(m_localPosition);
        m_positionVersion = version;
    }
    return m_position;
}

Quaternion Transform::NestedRotation() const noexcept
{
    // The full version, since this object's own turn changes the result.
    const uint64_t version = Version();
    if (m_rotationVersion != version)
    {
        m_rotation = Multiply(m_parent->Rotation(), m_localRotation);
        m_rotationVersion = version;
    }
    return m_rotation;
}

Vector3 Transform::LossyScale() const noexcept
{
    // A product per axis that leaves rotations between the levels out of account.
    return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale;
}

void Transform::SetPosition(const Vector3& position) noexcept
{
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(position) : position;
    Touch();
}

void Transform::SetRotation(const Quaternion& rotation) noexcept
{
    m_localRotation = m_parent ? Multiply(glm::inverse(m_parent->Rotation()), rotation) : rotation;
    TouchTurn();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) noexcept
{
    // SetPosition then SetRotation, with one stamp: physics writes every simulated body so.
    if (m_parent)
    {
        // Both conversions read only the parent, so neither disturbs the other.
        m_localPosition = m_parent->InverseTransformPoint(position);
        m_localRotation = Multiply(glm::inverse(m_parent->Rotation()), rotation);
    }
    else
    {
        m_localPosition = position;
        m_localRotation = rotation;
    }
    Touch();
}

void Transform::SetLocalPosition(const Vector3& position) noexcept
{
    m_localPosition = position;
    Touch();
}

void Transform::SetLocalRotation(const Quaternion& rotation) noexcept
{
    m_localRotation = rotation;
    TouchTurn();
}

void Transform::SetLocalScale(const Vector3& scale) noexcept
{
    m_localScale = scale;
    TouchTurn();
}

Matrix4 Transform::LocalToWorldMatrix() const noexcept
{
    // Scale applies first, then rotation, then translation, as in LocalPoint.
    Matrix4 local = glm::translate(Matrix4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1.0f), m_localScale);
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

Matrix4 Transform::WorldToLocalMatrix() const noexcept
{
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& local) const noexcept
{
    // Level by level from this one up, as a loop: the same operations in the same order as
    // each level handing its point to its parent.
    Vector3 point = LocalPoint(local);
    for (const Transform* t = m_parent; t; t = t->m_parent)
        point = t->LocalPoint(point);
    return point;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const noexcept
{
    // Undoes the levels from the root down, each in the reverse order of LocalPoint. With position
    // 10, scale 2 and no rotation, world 14 gives (14 - 10) / 2 = 2.
    const Vector3 inParent = m_parent ? m_parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = RotateVector(glm::inverse(m_localRotation), inParent - m_localPosition);
    // A zero scale flattens its axis, so no local value can be recovered; 0 avoids the division.
    return {m_localScale.x != 0.0f ? unrotated.x / m_localScale.x : 0.0f,
            m_localScale.y != 0.0f ? unrotated.y / m_localScale.y : 0.0f,
            m_localScale.z != 0.0f ? unrotated.z / m_localScale.z : 0.0f};
}

Vector3 Transform::TransformDirection(const Vector3& local) const noexcept
{
    // Position and scale play no part, so the length is kept.
    return RotateVector(Rotation(), local);
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const noexcept
{
    return RotateVector(glm::inverse(Rotation()), world);
}

void Transform::LookAt(const Vector3& target, const Vector3& up) noexcept
{
    const Vector3 direction = target - Position();
    // A target this close gives no usable direction; the rotation then stays as it is.
    if (glm::length(direction) > 1e-6f)
        SetRotation(LookRotation(direction, up));
}

Transform& Transform::Root() noexcept
{
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_parent)
        return;
    // Tested before any change, so a throw leaves the tree intact. A cycle would make the loops
    // towards the root endless.
    if (parent == this || (parent && parent->IsChildOf(*this)))
        throw std::invalid_argument("Transform::SetParent: a transform cannot become its own descendant");

    // Read while the old parent is still linked; afterwards the same local values would mean
    // another pose.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    const int oldSceneId = m_gameObject->SceneId();

    DetachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else
        m_gameObject->m_sceneId = oldSceneId; // a new root stays in the scene it was in

    if (worldPositionStays)
    {
        // m_parent is already the new parent here.
        m_localPosition = m_parent ? m_parent->InverseTransformPoint(position) : position;
        m_localRotation = m_parent ? Multiply(glm::inverse(m_parent->Rotation()), rotation) : rotation;
        const Vector3 parentScale = m_parent ? m_parent->LossyScale() : Vector3(1.0f);
        // World scale 6 under a parent of scale 2 becomes 3. On an axis where the parent has 0,
        // the world value is taken over.
        m_localScale = {parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                        parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                        parentScale.z != 0 ? scale.z / parentScale.z : scale.z};
    }
    // Needed even when the local values stay, as the world pose now follows another parent.
    Touch();
    // Last, because hooks run from here and should see the finished links and pose.
    m_gameObject->GetWorld().RefreshHierarchy(*m_gameObject);
}

int Transform::SiblingIndex() const noexcept
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal: of four children three remain, so index 4 becomes 3 and the child
    // goes last.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const noexcept
{
    // Starts at this transform, which therefore counts as its own child.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view name) const noexcept
{
    // Direct children are tested first, so they win over a deeper match under an earlier sibling.
    for (Transform* child : m_children)
        if (child->GetGameObject().Name() == name)
            return child;
    for (Transform* child : m_children)
        if (Transform* found = child->Find(name))
            return found;
    return nullptr;
}

void Transform::Touch() noexcept
{
    m_version = ++s_stamps;
    m_movedAt = m_version;
}

void Transform::TouchTurn() noexcept
{
    // m_movedAt is left alone, which keeps this object's cached position; objects below still see
    // the newer version.
    m_version = ++s_stamps;
}

uint64_t Transform::WalkVersion() const noexcept
{
    // A loop, not the ancestors' own kept answers: they went stale with the same stamp.
    uint64_t version = m_version;
    for (const Transform* t = m_parent; t; t = t->m_parent)
        version = t->m_version > version ? t->m_version : version;
    m_worldVersion = version;
    // A stamp taken by an unrelated transform also ends this answer's use.
    m_versionAt = s_stamps;
    return version;
}

void Transform::DetachFromParent() noexcept
{
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
    Touch(); // the poses below were worked out through the old parent
}

} // namespace Engine

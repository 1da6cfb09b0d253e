#pragma once
// Position, rotation and scale of a game object, and its place in the object hierarchy.

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

#include <vector>

namespace Engine
{

class GameObject;

class Transform final : public Object
{
public:
    explicit Transform(GameObject& owner) noexcept : m_gameObject(&owner) {}

    [[nodiscard]] GameObject& GetGameObject() const noexcept { return *m_gameObject; }

    // World space.
    // A root's pose is its local one, read inline: most objects the step asks about are roots,
    // and the rest mostly their direct children (a hull's markers), worked out in place: one
    // level costs less than checking a cache. Deeper transforms keep the cached path.
    [[nodiscard]] Vector3 Position() const noexcept
    {
        if (!m_parent)
            return m_localPosition;
        return m_parent->m_parent ? NestedPosition() : m_parent->LocalPoint(m_localPosition);
    }
    [[nodiscard]] Quaternion Rotation() const noexcept
    {
        if (!m_parent)
            return m_localRotation;
        return m_parent->m_parent ? NestedRotation() : Multiply(m_parent->m_localRotation, m_localRotation);
    }
    [[nodiscard]] Vector3 LossyScale() const noexcept;
    void SetPosition(const Vector3& position) noexcept;
    void SetRotation(const Quaternion& rotation) noexcept;
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) noexcept;

    // Relative to the parent.
    [[nodiscard]] const Vector3& LocalPosition() const noexcept { return m_localPosition; }
    [[nodiscard]] const Quaternion& LocalRotation() const noexcept { return m_localRotation; }
    [[nodiscard]] const Vector3& LocalScale() const noexcept { return m_localScale; }
    void SetLocalPosition(const Vector3& position) noexcept;
    void SetLocalRotation(const Quaternion& rotation) noexcept;
    void SetLocalScale(const Vector3& scale) noexcept;

    [[nodiscard]] Vector3 Forward() const noexcept { return RotateVector(Rotation(), Vectors::Forward); }
    [[nodiscard]] Vector3 Right() const noexcept { return RotateVector(Rotation(), Vectors::Right); }
    [[nodiscard]] Vector3 Up() const noexcept { return RotateVector(Rotation(), Vectors::Up); }

    [[nodiscard]] Matrix4 LocalToWorldMatrix() const noexcept;
    [[nodiscard]] Matrix4 WorldToLocalMatrix() const noexcept;
    [[nodiscard]] Vector3 TransformPoint(const Vector3& local) const noexcept;
    [[nodiscard]] Vector3 InverseTransformPoint(const Vector3& world) const noexcept;
    [[nodiscard]] Vector3 TransformDirection(const Vector3& local) const noexcept;
    [[nodiscard]] Vector3 InverseTransformDirection(const Vector3& world) const noexcept;

    // Turns the object so that its forward points at `target`.
    void LookAt(const Vector3& target, const Vector3& up = Vectors::Up) noexcept;
    void Translate(const Vector3& worldOffset) noexcept { SetPosition(Position() + worldOffset); }
    void Rotate(const Quaternion& localRotation) noexcept
    {
        SetLocalRotation(Multiply(m_localRotation, localRotation));
    }

    // Hierarchy.
    [[nodiscard]] Transform* Parent() const noexcept { return m_parent; }
    [[nodiscard]] Transform& Root() noexcept;
    // Moves under `parent` (null: to the root of the scene). With `worldPositionStays` the
    // world position, rotation and scale are kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int ChildCount() const noexcept { return static_cast<int>(m_children.size()); }
    [[nodiscard]] Transform& GetChild(int index) const { return *m_children.at(static_cast<size_t>(index)); }
    using ChildList = std::vector<Transform*, PoolAllocator<Transform*>>; // pooled like the objects
    [[nodiscard]] const ChildList& Children() const noexcept { return m_children; }
    [[nodiscard]] int SiblingIndex() const noexcept;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(m_parent ? m_parent->ChildCount() : 0); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const noexcept;
    // A direct or deeper child by name, or null.
    [[nodiscard]] Transform* Find(std::string_view name) const noexcept;

    // Grows on every change of this transform or of an ancestor; physics compares it to know
    // whether game code moved a body. Stamps come from one counter, so the newest stamp on the
    // way to the root tells without touching every descendant on each change; the answer is
    // kept until the counter moves, so that asking again (siblings, every collider of a body
    // each step) does not walk up again.
    [[nodiscard]] uint64_t Version() const noexcept
    {
        if (!m_parent)
            return m_version;
        if (!m_parent->m_parent)
            return m_parent->m_version > m_version ? m_parent->m_version : m_version;
        return m_versionAt == s_stamps ? m_worldVersion : WalkVersion();
    }

private:
    friend class GameObject;
    friend class World;
    // A change that can move this transform's own world position (and everything below it).
    void Touch() noexcept;
    // A change of the local rotation or scale alone: the world position stays where it is.
    void TouchTurn() noexcept;
    // `local` in this transform's parent space (TransformPoint's one level): position +
    // rotation * (scale * local), each lane as glm does it.
    [[nodiscard]] Vector3 LocalPoint(const Vector3& local) const noexcept
    {
#if defined(__SSE__)
        // The scale and the position are read four lanes wide and the field after each (the
        // version, the rotation) masked off: bits that read as a denormal would cost the
        // processor a slow assist in the product, though the fourth lane is never used.
        const __m128 scaled = _mm_mul_ps(Detail::FirstThreeLanesOnly(_mm_loadu_ps(&m_localScale.x)),
                                         _mm_setr_ps(local.x, local.y, local.z, 0.0f));
        return Detail::FirstThreeLanes(
            _mm_add_ps(Detail::FirstThreeLanesOnly(_mm_loadu_ps(&m_localPosition.x)),
                       Detail::RotateLanes(m_localRotation, scaled)));
#else
        return m_localPosition + RotateVector(m_localRotation, m_localScale * local);
#endif
    }
    [[nodiscard]] uint64_t WalkVersion() const noexcept;
    [[nodiscard]] Vector3 NestedPosition() const noexcept;
    [[nodiscard]] Quaternion NestedRotation() const noexcept;
    void DetachFromParent() noexcept;

    // What reading a pose touches comes first, together.
    Transform* m_parent = nullptr;
    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation = IdentityRotation;
    Vector3 m_localScale{1.0f};
    uint64_t m_version = 0;
    GameObject* m_gameObject;
    ChildList m_children; // not owning: the world owns every game object
    // World pose worked out at the stamps noted beside it; the same arithmetic as without the
    // cache, so the same bits. The position depends on the local position and the ancestors
    // alone: it is kept at the newer of the parent's Version() and `m_movedAt`, so that a
    // nested object that only turns (a rocking docked ship) keeps its position.
    static constexpr uint64_t NotCached = ~uint64_t{0};
    uint64_t m_movedAt = 0; // stamp of the last change that can move the world position
    mutable uint64_t m_positionVersion = NotCached;
    mutable Vector3 m_position{0.0f};
    mutable Quaternion m_rotation = IdentityRotation;
    mutable uint64_t m_rotationVersion = NotCached;
    // Version() as worked out when the stamp counter stood at `m_versionAt`.
    mutable uint64_t m_worldVersion = 0;
    mutable uint64_t m_versionAt = NotCached;
    static inline uint64_t s_stamps = 0; // the last stamp handed out; never reaches NotCached
};

} // namespace Engine

#pragma once
// The base of every behaviour. The world calls the hooks only on live, enabled components of
// objects that are active in the hierarchy, in the order of one frame.

#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

#include <cstdint>
#include <vector>

namespace Engine
{

class GameObject;
class Transform;
struct Collision;
class Collider;

class Component : public Object
{
public:
    Component() = default;
    ~Component() override;

    // The object is the transform's: the base keeps one pointer, so that a small component's
    // first field still shares the line of the flags the world reads before every hook.
    [[nodiscard]] GameObject& GetGameObject() const noexcept { return m_transform->GetGameObject(); }
    [[nodiscard]] Transform& GetTransform() const noexcept { return *m_transform; }

    [[nodiscard]] bool IsEnabled() const noexcept { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept;

    // False once a stay hook has shown itself to be the empty base one.
    [[nodiscard]] bool ListensToCollisionStay() const noexcept
    {
        return (m_idleHooks & IdleCollisionStay) == 0;
    }
    [[nodiscard]] bool ListensToTriggerStay() const noexcept { return (m_idleHooks & IdleTriggerStay) == 0; }

    template <class T> [[nodiscard]] T* GetComponent() const;
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> [[nodiscard]] T* GetComponentInParent() const;

    // Hooks, in the order the world calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions only note that the component does not use them, so that the world
    // stops calling them. Overrides must not call these. Out of line: the world's hook walk
    // would otherwise test every call against the base version before calling it.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    // Called every physics step of a contact: the base versions note that they are unused,
    // so that the physics skips components that do not listen (overrides must not call them).
    virtual void OnCollisionStay(const Collision&) { m_idleHooks |= IdleCollisionStay; }
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) { m_idleHooks |= IdleTriggerStay; }
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class World;

    enum IdleHook : uint8_t
    {
        IdleFixedUpdate = 1,
        IdleUpdate = 2,
        IdleLateUpdate = 4,
        IdleCollisionStay = 8,
        IdleTriggerStay = 16,
    };

    // The flags first: they fill the tail of Object's last word, so that a small component's
    // fields start within its first 64 bytes.
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableCalled = false; // OnEnable ran and OnDisable has not yet
    bool m_started = false;
    bool m_destroyed = false;
    uint8_t m_idleHooks = 0;          // IdleHook bits of per-frame hooks this component leaves empty
    Transform* m_transform = nullptr; // its object's (null until attached), read inline by the hot path
    size_t m_behaviourIndex = 0;
};

} // namespace Engine

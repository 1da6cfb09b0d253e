#include "Engine/Core/Component.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

namespace Engine
{

// Every behaviour pays for the base in each hook's first touch of it: 56 bytes leave a small
// component's first field in the line of the flags the world reads.
static_assert(sizeof(void*) != 8 || sizeof(Component) <= 56, "Component: keep the base within 56 bytes");

Component::~Component() = default;

void Component::FixedUpdate()
{
    m_idleHooks |= IdleFixedUpdate;
}

void Component::Update()
{
    m_idleHooks |= IdleUpdate;
}

void Component::LateUpdate()
{
    m_idleHooks |= IdleLateUpdate;
}

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (m_transform && !m_destroyed)
        GetGameObject().GetWorld().SetComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const noexcept
{
    return m_enabled && !m_destroyed && m_transform && GetGameObject().IsActiveInHierarchy();
}

} // namespace Engine

#include "Engine/Core/Component.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

namespace Engine
{

// Every behaviour pays for the base in each hook's first touch of it.
static_assert(sizeof(void*) != 8 || sizeof(Component) <= 64, "Component: keep the base within 64 bytes");

Component::~Component() = default;

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (m_gameObject && !m_destroyed)
        m_gameObject->GetWorld().SetComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const noexcept
{
    return m_enabled && !m_destroyed && m_gameObject && m_gameObject->IsActiveInHierarchy();
}

} // namespace Engine

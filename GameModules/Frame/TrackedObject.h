#pragma once
// The companion that makes tracking follow a scene object: when the object is disabled (or
// destroyed) its tracked components leave their groups, and come back when it is enabled.
// Added by Track(component); at most one per scene object.

#include "Engine/Core/BlockPool.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/TypeInfo.h"

#include <vector>

namespace Game
{

class TrackedObject final : public Engine::Component
{
public:
    // Remembers the component and registers it under its exact runtime type.
    void TrackComponent(Engine::Component& component);
    // Forgets it and unregisters it.
    void UntrackComponent(Engine::Component& component);

    [[nodiscard]] size_t TrackedCount() const noexcept { return m_components.size(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Tracked
    {
        Engine::Ref<Engine::Component> component;
        Engine::TypeKey type; // kept: a dead component can no longer be asked its type
    };
    std::vector<Tracked, Engine::PoolAllocator<Tracked>> m_components; // a set, in the order tracked
};

// Tracks a component through its scene object's TrackedObject (added when missing).
void Track(Engine::Component& component);
// Untracks it; nothing when its object has no TrackedObject.
void Untrack(Engine::Component& component);

} // namespace Game

/*
 * Keeps a list of components per scene object and mirrors it into ObjectTracker. Track and Untrack
 * find the companion on the component's own object and change both the list and the groups.
 * OnDisable empties the groups but keeps the list, from which OnEnable fills them again.
 */
#include "GameModules/Frame/TrackedObject.h"

#include "Engine/Core/GameObject.h"
#include "GameModules/Frame/ObjectExtensions.h"
#include "GameModules/Frame/ObjectTracker.h"

#include <algorithm>

namespace Game
{

void TrackedObject::TrackComponent(Engine::Component& component)
{
    const bool known = std::any_of(m_components.begin(), m_components.end(),
                                   [&](const Tracked& t) { return t.component.Is(&component); });
    if (!known)
        m_components.push_back(
            {Engine::Ref<Engine::Component>(component), Engine::RuntimeTypeKeyOf(component)});
    ObjectTracker::Add(component, Engine::RuntimeTypeKeyOf(component));
}

void TrackedObject::UntrackComponent(Engine::Component& component)
{
    std::erase_if(m_components, [&](const Tracked& t) { return t.component.Is(&component); });
    ObjectTracker::Remove(component, Engine::RuntimeTypeKeyOf(component));
}

// Dead entries have to go first, because the loop dereferences each reference.
void TrackedObject::OnEnable()
{
    // Components destroyed on their own since the last time are forgotten here.
    std::erase_if(m_components, [](const Tracked& t) { return !t.component; });
    for (const Tracked& t : m_components)
        ObjectTracker::Add(*t.component, t.type);
}

void TrackedObject::OnDisable()
{
    // Passes the reference and the stored type without dereferencing, so an entry whose component
    // has died can still be handled.
    for (const Tracked& t : m_components)
        ObjectTracker::Remove(t.component, t.type);
}

void Track(Engine::Component& component)
{
    GetOrAddComponent<TrackedObject>(component).TrackComponent(component);
}

void Untrack(Engine::Component& component)
{
    if (auto* tracked = component.GetComponent<TrackedObject>())
        tracked->UntrackComponent(component);
}

} // namespace Game

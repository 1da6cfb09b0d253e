/*
 * Plays scripted events into the world: the Queue methods fill three lists, and PollEvents
 * delivers the pauses, then pointers, then keys, empties the lists and answers false once a quit
 * was requested.
 */
#include "Engine/Platform/HeadlessBackend.h"

#include "Engine/Core/World.h"

namespace Engine
{

bool HeadlessBackend::PollEvents(World& world)
{
    // Swapped out first, so that a pause queued while the world handles one waits for the next
    // poll instead of growing the list being walked.
    std::vector<PauseEvent> pauses;
    pauses.swap(m_pauses);
    for (const PauseEvent& p : pauses)
    {
        world.NotifyApplicationPause(p.paused);
        if (p.secondsAway > 0.0)
            world.AdvanceRealtime(p.secondsAway);
    }
    Input& input = world.GetSystem<Input>();
    for (const PointerEvent& e : m_pointers)
        input.PushPointer(e);
    for (const KeyEvent& e : m_keys)
        input.PushKey(e);
    m_pointers.clear();
    m_keys.clear();
    return !m_quit;
}

void HeadlessBackend::QueuePause(bool paused, double secondsAway)
{
    m_pauses.push_back({paused, secondsAway});
}

void HeadlessBackend::QueuePointer(const PointerEvent& event)
{
    m_pointers.push_back(event);
}

void HeadlessBackend::QueueKey(const KeyEvent& event)
{
    m_keys.push_back(event);
}

} // namespace Engine

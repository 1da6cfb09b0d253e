/*
 * Holds one shared helper component on a scene object that survives loads, and has it post session
 * and pause events on the bus. Constructing a SessionTracker makes the helper, whose Awake opens
 * the first session. PostOnBus looks the bus up anew for each event, so an IEventBus has to be
 * registered before the event happens; otherwise an error is logged and the event is dropped.
 */
#include "GameModules/Frame/SessionTracker.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/Services.h"

namespace Game
{
namespace
{

// The bus is taken from the registry at the moment of posting.
template <class T> void PostOnBus()
{
    if (IEventBus* bus = Services::Get<IEventBus>())
        bus->Post(T{});
    else
        Engine::Log::Error("[Session] no IEventBus is registered: " + Engine::ShortTypeNameOf<T>() +
                           " is lost");
}

} // namespace

Engine::Ref<SessionTrackerHelper> SessionTracker::m_helper;

SessionTracker::SessionTracker()
{
    if (m_helper)
        return;
    Engine::GameObject& object = Engine::GameObject::Create("SessionTracker");
    Engine::KeepAcrossLoads(object);
    m_helper = &object.AddComponent<SessionTrackerHelper>();
}

SessionTrackerHelper* SessionTracker::Helper() noexcept
{
    return m_helper.Get();
}

void SessionTrackerHelper::Awake()
{
    OnSessionStarted();
}

void SessionTrackerHelper::OnSessionStarted()
{
    m_lastAppPauseTime = Engine::Time::RealtimeSinceStartup();
    PostOnBus<OnNewSessionStarted>();
}

void SessionTrackerHelper::OnApplicationPause(bool paused)
{
    // A repeated report changes nothing, so a second pause cannot move the recorded time and
    // shorten the measured absence.
    if (paused == m_isApplicationPaused)
        return;
    const float now = Engine::Time::RealtimeSinceStartup();
    if (paused)
    {
        PostOnBus<OnApplicationPaused>();
        m_lastAppPauseTime = now;
    }
    else if (now - m_lastAppPauseTime > SESSION_TIMEOUT_SECONDS)
        OnSessionStarted();
    m_isApplicationPaused = paused;
}

void SessionTrackerHelper::OnApplicationQuit()
{
    // When already paused, the event went out with the pause and is not posted twice.
    if (!m_isApplicationPaused)
        PostOnBus<OnApplicationPaused>();
}

} // namespace Game

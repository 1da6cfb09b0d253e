/*
 * Gives match code one set of calls that works both through the realtime service and alone on this
 * device, choosing the path from isOnline at the time of the call. The online path goes through
 * Session() to the current session; the offline path answers from state kept here: one local
 * player, a property table and a template pool. InstantiateOffline does the spawning work itself,
 * from view wrappers and instantiation data to the callbacks. The clock pairing outlives a lost
 * room: once taken, it is extrapolated until a new one can be had.
 */
#include "GameModules/Online/PhotonWrapper.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "GameModules/Online/PhotonViewWrapper.h"
#include "GameModules/Online/PhotonViewWrapperExtensions.h"

#include <chrono>
#include <cmath>

namespace Game
{

// isOnline still has its default of true here, so the sync attempt asks the service even for a
// wrapper that is switched offline afterwards. Outside a room it leaves the pairing empty.
PhotonWrapper::PhotonWrapper()
{
    m_offlinePlayer.actor = 1;
    m_offlinePlayer.isLocal = true;
    TryToSyncServerTime();
}

Realtime::NetworkSession& PhotonWrapper::Session() const
{
    return Realtime::NetworkSession::Current();
}

bool PhotonWrapper::InRoom() const
{
    return Session().Client().InRoom();
}

const Realtime::Player& PhotonWrapper::LocalPlayer() const
{
    // The service's local player in both modes: offline it is the only one in the room.
    if (isOnline)
        return Session().Client().LocalPlayer();
    return m_offlinePlayer;
}

bool PhotonWrapper::IsMasterClient() const
{
    return isOnline ? Session().Client().IsMasterClient() : true;
}

// Online without a room the count is 0, matching the empty PlayerList(); offline it is 1, matching
// the list of one.
int PhotonWrapper::CurrentRoomPlayerCount() const
{
    if (!isOnline)
        return 1;
    const Realtime::Room* room = Session().Client().CurrentRoom();
    return room ? static_cast<int>(room->players.size()) : 0;
}

std::vector<Realtime::Player> PhotonWrapper::PlayerListOthers() const
{
    std::vector<Realtime::Player> others;
    if (!isOnline)
        return others;
    if (const Realtime::Room* room = Session().Client().CurrentRoom())
        for (const Realtime::Player& player : room->players)
            if (!player.isLocal)
                others.push_back(player);
    return others;
}

std::vector<Realtime::Player> PhotonWrapper::PlayerList() const
{
    if (!isOnline)
        return {m_offlinePlayer};
    const Realtime::Room* room = Session().Client().CurrentRoom();
    return room ? room->players : std::vector<Realtime::Player>{};
}

int PhotonWrapper::GetPing() const
{
    return isOnline ? Session().Client().RoundTripTime() : 0;
}

// When the conditions fail, the previous pairing is kept, so ServerTimestampMs() can go on
// counting from it.
void PhotonWrapper::TryToSyncServerTime()
{
    if (!isOnline || !Session().Client().IsConnected() || !InRoom())
        return;
    if (!m_timeSync)
        m_timeSync.emplace();
    // The two clocks are read back to back because the pair must describe one moment; time passing
    // between the reads becomes a constant error in the extrapolated clock.
    m_timeSync->photonServerTimestamp = Session().Client().ServerTimestamp();
    m_timeSync->localRealTime = Engine::Time::RealtimeSinceStartupPrecise();
}

int32_t PhotonWrapper::ServerTimestampMs()
{
    // Syncing comes before reading the local clock, so that the time elapsed since the pairing is
    // not negative.
    TryToSyncServerTime();
    const double now = Engine::Time::RealtimeSinceStartupPrecise();
    // With no pairing yet, the local clock stands in: 12.5 seconds since start gives 12500.
    if (!m_timeSync)
        return static_cast<int32_t>(static_cast<int64_t>(std::trunc(now * 1000.0)));
    // A pairing of 2147483600 at 10.0 s, read at 10.25 s, adds 250 and wraps to -2147483446.
    // Subtract timestamps to compare them, since a later one can be the smaller number.
    const auto elapsed = static_cast<int64_t>(std::trunc((now - m_timeSync->localRealTime) * 1000.0));
    // The sum wraps as the server's 32-bit counter does.
    return static_cast<int32_t>(static_cast<uint32_t>(m_timeSync->photonServerTimestamp) +
                                static_cast<uint32_t>(elapsed));
}

// Online the service receives both tables, and without a room the call only logs. Offline the new
// values are merged into the local table and expectedProperties is not consulted.
void PhotonWrapper::SetCustomRoomProperties(const Realtime::Table& propertiesToSet,
                                            const Realtime::Table& expectedProperties)
{
    if (isOnline)
    {
        if (!InRoom())
        {
            Engine::Log::Error("Can't set custom room properties because there's no room!");
            return;
        }
        Session().Client().SetRoomProperties(propertiesToSet, expectedProperties);
        return;
    }
    // Entries whose key is not a string are skipped; if none remain, the stored table is left as
    // it was.
    bool any = false;
    for (const auto& [key, value] : propertiesToSet)
        if (key.IsString())
        {
            m_offlineCustomRoomProperties.Set(key, value);
            any = true;
        }
    if (!any)
        return;
    // A null value deletes its property.
    Realtime::Table kept;
    // With {a:1, b:2} stored, setting {a:null, c:3} first gives {a:null, b:2, c:3}, and this pass
    // keeps {b:2, c:3}.
    for (const auto& [key, value] : m_offlineCustomRoomProperties)
        if (!value.IsNull())
            kept.Set(key, value);
    m_offlineCustomRoomProperties = std::move(kept);
}

Realtime::Table PhotonWrapper::GetCustomRoomProperties() const
{
    if (!isOnline)
        return m_offlineCustomRoomProperties;
    if (const Realtime::Room* room = Session().Client().CurrentRoom())
        return room->properties;
    Engine::Log::Error("Can't get custom room properties because there's no room!");
    return m_offlineCustomRoomProperties;
}

bool PhotonWrapper::IsConnected() const
{
    return !isOnline || (Session().Client().IsConnected() && InRoom());
}

Engine::GameObject* PhotonWrapper::Instantiate(const std::string& templateName,
                                               const Engine::Vector3& position,
                                               const Engine::Quaternion& rotation, uint8_t group,
                                               const Realtime::Value& data)
{
    if (isOnline)
        return Session().Instantiate(templateName, position, rotation, group, data);
    return InstantiateOffline(templateName, position, rotation, group, data);
}

Engine::GameObject* PhotonWrapper::InstantiateOffline(const std::string& templateName,
                                                      const Engine::Vector3& position,
                                                      const Engine::Quaternion& rotation, uint8_t group,
                                                      const Realtime::Value& data)
{
    Engine::GameObject* object = m_templates.Instantiate(templateName, position, rotation);
    if (!object)
        return nullptr;
    std::vector<Realtime::NetworkView*> views;
    // Inactive children are included, so views on parts that start switched off get wrappers too.
    object->GetComponentsInChildren(views, true);
    if (views.empty())
    {
        Engine::Log::Error("The template \"" + templateName + "\" has no network view component");
        return object;
    }
    // This loop runs before SetActive(true), so code that runs on activation already finds its
    // wrapper and instantiation data.
    for (Realtime::NetworkView* view : views)
    {
        view->group = group;
        view->SetEnabled(false);
        PhotonViewWrapper& wrapper =
            PhotonViewWrapperExtensions::InjectPhotonViewWrapper(view->GetGameObject(), this);
        wrapper.SetInstantiationData(data);
    }
    object->SetActive(true);
    // Templates whose root object has no callback component are remembered by name, which spares
    // later spawns the search. This relies on a template's root keeping the same components.
    if (!m_templatesWithoutMagicCallback.contains(templateName))
    {
        std::vector<Realtime::IOnNetworkInstantiate*> callbacks;
        object->GetComponents(callbacks);
        if (callbacks.empty())
            m_templatesWithoutMagicCallback.insert(templateName);
        else
        {
            const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
            const Realtime::MessageInfo info{LocalPlayer(), static_cast<int32_t>(tick),
                                             Engine::Ref<Realtime::NetworkView>(views.front())};
            for (Realtime::IOnNetworkInstantiate* callback : callbacks)
                callback->OnNetworkInstantiate(info);
        }
    }
    // Runs after activation and the callbacks, so it also catches views they switched on, along
    // with the state-streaming components that the loop above leaves alone.
    PhotonViewWrapperExtensions::DisableAllPhotonViewsInChildren(*object);
    return object;
}

// Offline the whole object that carries the view is destroyed, not just the view component.
void PhotonWrapper::Destroy(Realtime::NetworkView& targetView)
{
    if (isOnline)
        Session().Destroy(targetView);
    else
        Engine::Destroy(targetView.GetGameObject());
}

} // namespace Game

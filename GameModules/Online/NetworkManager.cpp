/*
 * Runs the connection to the realtime service as a loop: Start registers the listener and
 * connects, and the client's callbacks drive the rest. OnDisconnected starts TryReconnect, which
 * waits and calls Connect again, so a failed attempt leads to the next. Room search is separate:
 * ExitRoomAndBanIt collects room ids, and BuildLobbyFilter turns them into the conditions that
 * JoinRandomRoom sends. The member m_reported remembers the last logged state to keep retries
 * quiet.
 */
#include "GameModules/Online/NetworkManager.h"

#include "Engine/Async/TaskScheduler.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Online/RealtimeServiceSettings.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/IStorage.h"

#include <cstdio>
#include <random>

namespace Game
{

Realtime::RealtimeClient& NetworkManager::Client() const
{
    return Realtime::NetworkSession::Current().Client();
}

void NetworkManager::Awake()
{
    Engine::KeepAcrossLoads(GetGameObject());
}

void NetworkManager::Start()
{
    // Listening starts before Connect so that no callback of the first attempt is missed.
    Client().AddListener(*this);
    m_listening = true;
    m_keepAliveInBackground = false;
    // Storage is optional here; without it the connection goes ahead and no name is set.
    if (IStorage* storage = Services::Get<IStorage>())
        SetPlayerName(storage->GetRef<PlayerProfile>()->name);
    Connect();
}

void NetworkManager::OnDestroy()
{
    // Looks the session up instead of calling Client(), since at world teardown it may already be
    // gone. The flag covers an object destroyed before Start ran.
    if (m_listening)
        if (auto* session = Engine::World::Current().FindSystem<Realtime::NetworkSession>())
            session->Client().RemoveListener(*this);
    m_listening = false;
}

void NetworkManager::SetPlayerName(const std::string& playerName)
{
    Client().SetNickname(playerName);
}

void NetworkManager::Connect()
{
    Realtime::RealtimeClient& client = Client();
    if (client.State() != Realtime::ClientState::Disconnected)
        return;
    const Realtime::ClientSettings settings = RealtimeServiceSettings::Load();
    // Holds for the first attempt only, because nothing sets the state back to Nothing; later
    // retries are not announced.
    if (m_reported == Reported::Nothing)
        Report(Reported::Connecting, settings.host + ":" + std::to_string(settings.port));
    client.Connect(settings);
    // The version travels with the handshake, which goes out once the transport is up.
    client.SetGameVersion(std::string(m_gameVersion));
}

void NetworkManager::OnConnectedToMaster()
{
    m_connected = true;
    const std::string& region = Client().Region();
    if (!region.empty())
        Engine::PlayerPrefs::SetString(m_lastServerUsedKey, region);
    if (m_reported != Reported::Connected)
        Report(Reported::Connected, Client().Settings().host + ":" +
                                        std::to_string(Client().Settings().port) + ", region " + region);
}

void NetworkManager::OnDisconnected(Realtime::DisconnectCause cause)
{
    // Read before the flag is cleared, as it separates a dropped connection from an attempt that
    // never succeeded. After a drop is logged as Lost, failing retries find wasConnected false and
    // m_reported at Lost, so they log nothing until a connection succeeds.
    const bool wasConnected = m_connected;
    m_connected = false;
    const std::string where = Client().Settings().host + ":" + std::to_string(Client().Settings().port);
    if (wasConnected)
        Report(Reported::Lost, where + ", " + Realtime::DisconnectCauseName(cause));
    else if (m_reported != Reported::Unreachable && m_reported != Reported::Lost)
        Report(Reported::Unreachable, where + ", " + Realtime::DisconnectCauseName(cause));
    // One wait at a time: a second disconnection during the delay neither replaces the stored task
    // nor adds another attempt.
    if (!m_reconnectPending)
        m_reconnect = TryReconnect();
}

Engine::Task<> NetworkManager::TryReconnect()
{
    m_reconnectPending = true;
    // Real time, so that a paused game (time scale 0) reconnects all the same.
    co_await Engine::Delay(RECONNECT_DELAY_MS, this);
    // Cleared before connecting so that a failure of this attempt can schedule the next one; left
    // set, OnDisconnected would start no more retries.
    m_reconnectPending = false;
    Connect();
}

void NetworkManager::OnApplicationPause(bool paused)
{
    // Acts on the pause only. Resuming has no branch here, as coming back online is left to the
    // retry that OnDisconnected starts.
    if (paused && !m_keepAliveInBackground && Client().State() != Realtime::ClientState::Disconnected)
        Client().Disconnect(Realtime::DisconnectCause::Background);
}

void NetworkManager::Report(Reported state, const std::string& detail)
{
    m_reported = state;
    switch (state)
    {
    case Reported::Nothing:
        break;
    case Reported::Connecting:
        Engine::Log::Info("[Network] connecting to the realtime server " + detail);
        break;
    case Reported::Connected:
        Engine::Log::Info("[Network] connected to the realtime server " + detail);
        break;
    case Reported::Unreachable:
        // Quiet: playing without a server is normal (the match is local); a lost connection is not.
        Engine::Log::Info("[Network] the realtime server is not reachable (" + detail +
                          "); playing on and retrying every 2 s");
        break;
    case Reported::Lost:
        Engine::Log::Warning("[Network] lost the realtime server (" + detail + "); reconnecting every 2 s");
        break;
    }
}

std::string NetworkManager::LastServerUsed()
{
    return Engine::PlayerPrefs::GetString(m_lastServerUsedKey, "");
}

std::string NetworkManager::NewRoomId()
{
    // Not the game's seeded generator: two games started with one seed must not share ids.
    static std::mt19937_64 random(std::random_device{}());
    const uint64_t high = random();
    const uint64_t low = random();
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    // The masks clear the bits that the fixed ones then fill. If the low 16 bits of high are
    // 0xABCD, the third group becomes 0x0BCD | 0x4000 = 4bcd; if the top 16 bits of low are
    // 0xFFFF, the fourth becomes 0x3FFF | 0x8000 = bfff.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>((high & 0x0FFF) | 0x4000),        // version 4
                  static_cast<unsigned>(((low >> 48) & 0x3FFF) | 0x8000), // the standard variant
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

std::string NetworkManager::BuildLobbyFilter() const
{
    // With the ids a and b'c banned, the result is C0 != 'a' AND C0 != 'b''c'.
    std::string filter;
    for (const std::string& id : m_bannedRooms)
    {
        // The id came from another player's room: its quotes are doubled so that it stays
        // one text inside the clause whatever it holds.
        std::string quoted;
        for (const char c : id)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        filter += (filter.empty() ? "" : " AND ") + std::string(m_roomIdKey) + " != '" + quoted + "'";
    }
    return filter;
}

Realtime::ToServer::JoinRandomOrCreate NetworkManager::BuildJoinRequest() const
{
    Realtime::ToServer::JoinRandomOrCreate request;
    request.lobby = std::string(RANDOM_LOBBY_NAME);
    request.lobbyType = Realtime::LobbyType::SqlFilter;
    request.filter = BuildLobbyFilter();
    request.expectedMaxPlayers = 0;
    request.mode = Realtime::MatchmakingMode::FillRoom;
    request.options.maxPlayers = 2;
    request.options.playerTtlMs = 0;
    request.options.emptyRoomTtlMs = 0;
    request.options.publishUserId = true;
    // A room created by this request carries a new id, and listing that property for the lobby on
    // the next line lets other players' filters test it.
    request.options.customProperties.Set(std::string(m_roomIdKey), NewRoomId());
    request.options.lobbyProperties = {std::string(m_roomIdKey)};
    return request;
}

void NetworkManager::JoinRandomRoom()
{
    Realtime::RealtimeClient& client = Client();
    const Realtime::ClientState state = client.State();
    // Repeated calls while joining or in a room have no effect, so a second request cannot disturb
    // the first.
    if (state == Realtime::ClientState::InRoom || state == Realtime::ClientState::Joining)
        return;
    // A refused request is only logged, not queued; the caller has to ask again once connected.
    if (!client.JoinRandomOrCreate(BuildJoinRequest()))
        Engine::Log::Warning("[Network] can't look for a room while not connected to the realtime server");
}

void NetworkManager::ExitRoomAndBanIt()
{
    Realtime::RealtimeClient& client = Client();
    const Realtime::Room* room = client.CurrentRoom();
    if (!room)
        return;
    // The id is read before LeaveRoom, while the current room is still there to ask. A room
    // without this property is left but cannot be banned.
    if (const Realtime::Value* id = room->properties.Find(std::string(m_roomIdKey)))
    {
        m_bannedRooms.push_back(id->IsString() ? id->AsString() : id->ToText());
        // The sixteenth ban drops the oldest id, which keeps the filter at 15 clauses or fewer.
        if (m_bannedRooms.size() > MAX_BANNED_ROOMS)
            m_bannedRooms.pop_front();
    }
    client.LeaveRoom(true);
}

} // namespace Game

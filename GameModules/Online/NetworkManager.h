#pragma once
// Keeps the game connected to the realtime service, tells it the player's name, remembers
// the region last used, and finds a room of two for a match, never one the player chose to
// leave. Made from the template "NetworkManagerHolder" at start-up and kept for the whole
// run. Any disconnection is followed by a new attempt 2 seconds of real time later, for as
// long as the game runs; each change of state is logged once, not each attempt.

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"
#include "External/Realtime/Protocol.h"
#include "External/Realtime/RealtimeClient.h"

#include <deque>
#include <string>
#include <string_view>

namespace Game
{

class NetworkManager final : public Engine::Component, public Realtime::IClientListener
{
public:
    static constexpr std::string_view m_gameVersion = "5.0"; // only clients of one version meet
    static constexpr std::string_view m_roomIdKey = "C0";    // the room property holding its own id
    static constexpr std::string_view m_lastServerUsedKey = "LastPhotonServerUsed";
    static constexpr std::string_view RANDOM_LOBBY_NAME = "RandomLobby";
    static constexpr size_t MAX_BANNED_ROOMS = 15;
    static constexpr int RECONNECT_DELAY_MS = 2000;

    // Sets the local player's nickname at the service.
    void SetPlayerName(const std::string& playerName);
    [[nodiscard]] bool IsConnected() const noexcept { return m_connected; }
    // Connects unless the client is connected or on its way.
    void Connect();
    // Joins or creates a room of two in the lobby "RandomLobby", avoiding banned rooms.
    void JoinRandomRoom();
    // Leaves the current room and never joins it again in this run.
    void ExitRoomAndBanIt();
    // The region of the last successful connection, or the empty text.
    [[nodiscard]] static std::string LastServerUsed();
    // Waits 2 seconds of real time, then connects.
    Engine::Task<> TryReconnect();

    // The banned rooms' identifiers, oldest first.
    [[nodiscard]] const std::deque<std::string>& BannedRooms() const noexcept { return m_bannedRooms; }
    // The request JoinRandomRoom sends: the room options with a fresh "C0" and the filter.
    [[nodiscard]] Realtime::ToServer::JoinRandomOrCreate BuildJoinRequest() const;
    // The lobby filter: one clause per banned room, oldest first; empty with none banned.
    [[nodiscard]] std::string BuildLobbyFilter() const;
    // A fresh random GUID in the 8-4-4-4-12 text form.
    [[nodiscard]] static std::string NewRoomId();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // Realtime::IClientListener
    void OnConnectedToMaster() override;
    void OnDisconnected(Realtime::DisconnectCause cause) override;

private:
    enum class Reported : uint8_t
    {
        Nothing,
        Connecting,
        Connected,
        Unreachable,
        Lost,
    };
    void Report(Reported state, const std::string& detail = {});
    [[nodiscard]] Realtime::RealtimeClient& Client() const;

    bool m_connected = false;
    bool m_listening = false;
    bool m_reconnectPending = false;
    bool m_keepAliveInBackground = false;  // the connection is closed while the game is away
    std::deque<std::string> m_bannedRooms; // oldest first, at most MAX_BANNED_ROOMS
    Reported m_reported = Reported::Nothing;
    Engine::Task<> m_reconnect;
};

} // namespace Game

#pragma once
// The realtime multiplayer client: one connection over UDP (ENet) to a realtime server, the
// master server's matchmaking, the current room with its players and properties, networked
// objects' messages, remote calls, events, and the shared server clock. Nothing happens in
// the background: Service(), called once per frame on the main thread, sends and receives
// and calls the listeners. No call blocks (a host given by name is resolved once on Connect).

#include "External/Realtime/Protocol.h"
#include "External/Realtime/Value.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace Realtime
{

struct ClientSettings
{
    std::string host = "127.0.0.1";
    uint16_t port = 5055;
    std::string appId;           // the application at the server; empty where the server wants none
    std::string region;          // empty: the server's first region
    int connectTimeoutMs = 2000; // to reach the server and be welcomed
    int timeoutMs = 4000;        // an established connection that hears nothing for this long ends
    int pingIntervalMs = 1000;   // clock and round-trip samples
};

enum class ClientState : uint8_t
{
    Disconnected,
    Connecting,     // the transport is being established
    Authenticating, // waiting for the server's welcome
    OnMaster,       // connected, not in a room
    Joining,
    InRoom,
    Leaving,
};

struct Player
{
    int32_t actor = 0;
    std::string nickname;
    std::string userId;
    bool isLocal = false;
};

struct Room
{
    std::string name;
    uint8_t maxPlayers = 0;
    int32_t masterActor = 0;
    Table properties;
    std::vector<Player> players; // in actor order
    [[nodiscard]] const Player* FindPlayer(int32_t actor) const noexcept;
};

// The client's callbacks; every one arrives inside Service(). The empty defaults let a
// listener take only what it needs.
class IClientListener
{
public:
    virtual ~IClientListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause cause) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(const std::string& message) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEntered(const Player& player) {}
    virtual void OnPlayerLeft(const Player& player) {}
    virtual void OnMasterChanged(int32_t masterActor) {}
    virtual void OnRoomPropertiesChanged(const Table& changed) {}
    virtual void OnRoomPropertiesRefused(const std::string& message) {}
    virtual void OnInstantiated(const ToClient::Instantiated& message) {}
    virtual void OnDestroyed(int32_t viewId) {}
    virtual void OnRemoteCall(const ToClient::RpcCall& call) {}
    virtual void OnOwnerChanged(int32_t viewId, int32_t owner) {}
    virtual void OnEvent(uint8_t code, int32_t sender, const Value& content) {}
};

class RealtimeClient
{
public:
    // View ids are the creating actor's number times this plus a counter.
    static constexpr int32_t VIEWS_PER_ACTOR = 100000;

    RealtimeClient();
    ~RealtimeClient();
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    // Starts connecting; false (and nothing changes) unless disconnected. A host that can't be
    // resolved, or a transport that can't be opened, is reported by the next Service as
    // OnDisconnected(ServerUnreachable).
    bool Connect(const ClientSettings& settings);
    // Closes the connection; OnDisconnected(cause) follows at once.
    void Disconnect(DisconnectCause cause = DisconnectCause::ClientRequest);
    // Sends and receives everything pending and calls the listeners. Once per frame.
    void Service();
    // In a forked process: lets go of the transport it shares with its parent without sending
    // a word on it (the parent still owns the connection) and is disconnected, telling no
    // listener. Without it every copy would poll, and answer on, the same socket.
    void AbandonTransport() noexcept;

    void AddListener(IClientListener& listener);
    void RemoveListener(IClientListener& listener);

    // Sent with the handshake: set before the connection is welcomed.
    void SetGameVersion(std::string version) { m_gameVersion = std::move(version); }
    [[nodiscard]] const std::string& GameVersion() const noexcept { return m_gameVersion; }
    void SetUserId(std::string userId) { m_userId = std::move(userId); }
    // Takes effect at once, and at the server when connected.
    void SetNickname(std::string nickname);
    [[nodiscard]] const std::string& Nickname() const noexcept { return m_local.nickname; }

    [[nodiscard]] ClientState State() const noexcept { return m_state; }
    // Welcomed by the server (on the master server or in or around a room).
    [[nodiscard]] bool IsConnected() const noexcept { return m_state >= ClientState::OnMaster; }
    [[nodiscard]] bool InRoom() const noexcept { return m_state == ClientState::InRoom; }
    [[nodiscard]] const std::string& Region() const noexcept { return m_region; }
    [[nodiscard]] const ClientSettings& Settings() const noexcept { return m_settings; }
    [[nodiscard]] const Player& LocalPlayer() const noexcept { return m_local; }
    [[nodiscard]] const Room* CurrentRoom() const noexcept { return InRoom() ? &m_room : nullptr; }
    [[nodiscard]] bool IsMasterClient() const noexcept;

    // Matchmaking and the room. Each answers false when the state does not allow it.
    bool JoinRandomOrCreate(ToServer::JoinRandomOrCreate request);
    bool LeaveRoom(bool becomeInactive);
    bool SetRoomProperties(const Table& properties, const Table& expected);

    // Networked objects; the caller has already made or changed its own copy.
    [[nodiscard]] int32_t AllocateViewId();
    bool SendInstantiate(const ToServer::Instantiate& message);
    bool SendDestroy(int32_t viewId);
    bool SendRemoteCall(int32_t viewId, const std::string& method, Target target, const Array& arguments);
    bool SendTransferOwnership(int32_t viewId, int32_t newOwner);
    bool RaiseEvent(uint8_t code, const Value& content, Target target);

    // The server's millisecond clock, wrapped to 32 bits as the server sends it; until the
    // first clock sample it is the local millisecond clock.
    [[nodiscard]] int32_t ServerTimestamp() const noexcept;
    [[nodiscard]] bool HasServerTime() const noexcept { return m_clockSamples > 0; }
    // The round trip to the server in milliseconds (the mean of recent pings); 0 when not connected.
    [[nodiscard]] int RoundTripTime() const noexcept;

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] uint32_t LocalMs() const noexcept;
    bool Send(const ClientMessage& message, bool reliable = true);
    void OnTransportConnected();
    void OnPacket(std::span<const uint8_t> bytes);
    void Handle(const ServerMessage& message);
    void HandleRoomMessage(const ServerMessage& message);
    void OnPong(const ToClient::Pong& pong);
    void HandleInRoom(const ToClient::PlayerEntered& m);
    void HandleInRoom(const ToClient::PlayerLeft& m);
    void HandleInRoom(const ToClient::NicknameChanged& m);
    void HandleInRoom(const ToClient::PropertiesChanged& m);
    void HandleInRoom(const ToClient::PropertiesRefused& m);
    void HandleInRoom(const ToClient::Instantiated& m);
    void HandleInRoom(const ToClient::Destroyed& m);
    void HandleInRoom(const ToClient::RpcCall& m);
    void HandleInRoom(const ToClient::OwnerChanged& m);
    void HandleInRoom(const ToClient::Event& m);
    void Close(DisconnectCause cause, bool notifyServer);
    void CheckTimers();
    template <class F> void Notify(F&& call);

    _ENetHost* m_host = nullptr;
    _ENetPeer* m_peer = nullptr;
    ClientSettings m_settings;
    ClientState m_state = ClientState::Disconnected;
    std::optional<DisconnectCause> m_pendingFailure; // reported by the next Service
    std::string m_gameVersion;
    std::string m_userId;
    std::string m_region;
    Player m_local;
    Room m_room;
    int32_t m_nextView = 0;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_stateSince = m_start;
    Clock::time_point m_lastPing = m_start;

    // The clock: offset = server time - local time from the sample with the shortest trip.
    struct ClockSample
    {
        uint32_t offset;
        uint32_t roundTrip;
    };
    std::array<ClockSample, 8> m_samples{};
    int m_clockSamples = 0;
    uint32_t m_clockOffset = 0;

    std::vector<IClientListener*> m_listeners; // removed ones are null until the next dispatch ends
    int m_dispatching = 0;
};

} // namespace Realtime

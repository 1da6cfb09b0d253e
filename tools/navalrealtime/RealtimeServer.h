#pragma once
// The local realtime server: regions, lobbies and rooms, matchmaking, relay of networked
// objects, remote calls and events, ownership, room properties with compare-and-swap, the
// server clock and pings, over ENet on one thread. Every packet is decoded by the protocol's
// bounded reader; a peer that sends something unreadable, floods, or goes silent is dropped
// and the rest are served on.

#include "External/Realtime/Protocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace NavalRealtime
{

struct ServerSettings
{
    std::string host = "127.0.0.1";                       // the address to listen on
    uint16_t port = 5055;                                 // 0: a free port (see Port())
    std::vector<std::string> regions{"eu", "us", "asia"}; // the first is the default
    std::string appId;                                    // when set, a client must name it in its handshake
    size_t maxPeers = 1024;
    uint8_t maxPlayersPerRoom = 2;  // a room's seats, whatever its options ask
    int idleTimeoutMs = 10000;      // a welcomed peer that sends nothing for this long is dropped
    int handshakeTimeoutMs = 5000;  // a peer that is not welcomed within this is dropped
    double messagesPerSecond = 500; // a peer's steady rate; beyond its burst it is dropped
    double messageBurst = 1000;
    std::optional<uint64_t>
        clockStartMs; // the clock at start (64 bits, sent wrapped to 32); none: wall-clock ms
    size_t maxViewsPerRoom = 1024;
    size_t maxBufferedCallsPerRoom = 1024;
};

struct ServerStats
{
    uint64_t peersConnected = 0;
    uint64_t peersDropped = 0; // for a protocol fault, flooding or silence
    uint64_t roomsCreated = 0;
    uint64_t remoteCallsRelayed = 0;
};

class RealtimeServer
{
public:
    explicit RealtimeServer(ServerSettings settings);
    ~RealtimeServer();
    RealtimeServer(const RealtimeServer&) = delete;
    RealtimeServer& operator=(const RealtimeServer&) = delete;

    // Opens the socket; false with the reason in `error` when it can't.
    bool Start(std::string* error = nullptr);
    // Waits up to `timeoutMs` for traffic, then handles everything that arrived.
    void Service(int timeoutMs);
    // Tells every peer the server is closing and closes the socket.
    void Stop();

    [[nodiscard]] uint16_t Port() const noexcept { return m_port; }
    [[nodiscard]] const ServerStats& Stats() const noexcept { return m_stats; }
    [[nodiscard]] size_t RoomCount() const noexcept { return m_rooms.size(); }
    // The 64-bit millisecond clock.
    [[nodiscard]] uint64_t ClockMs() const noexcept;

private:
    struct Peer;
    struct Room;
    struct View;
    struct BufferedCall;

    void OnConnect(_ENetPeer* peer);
    void OnReceive(Peer& peer, const uint8_t* data, size_t length);
    void Handle(Peer& peer, const Realtime::ClientMessage& message);
    void Drop(Peer& peer, Realtime::DisconnectCause cause);
    void Forget(_ENetPeer* peer);
    void CheckPeers();

    void Authenticate(Peer& peer, const Realtime::ToServer::Authenticate& m);
    void JoinRandomOrCreate(Peer& peer, const Realtime::ToServer::JoinRandomOrCreate& m);
    void Join(Peer& peer, Room& room, bool created);
    void Leave(Peer& peer);
    void SetRoomProperties(Peer& peer, const Realtime::ToServer::SetRoomProperties& m);
    void Instantiate(Peer& peer, const Realtime::ToServer::Instantiate& m);
    void Destroy(Peer& peer, const Realtime::ToServer::Destroy& m);
    void RemoteCall(Peer& peer, const Realtime::ToServer::Rpc& m);
    void TransferOwnership(Peer& peer, const Realtime::ToServer::TransferOwnership& m);
    void RaiseEvent(Peer& peer, const Realtime::ToServer::RaiseEvent& m);

    void Send(Peer& peer, const Realtime::ServerMessage& message, bool reliable = true);
    // To every player of the room; `except` is left out when given.
    void Broadcast(Room& room, const Realtime::ServerMessage& message, const Peer* except = nullptr);
    [[nodiscard]] Room* RoomOf(const Peer& peer);
    [[nodiscard]] Peer* PlayerPeer(Room& room, int32_t actor);
    [[nodiscard]] std::string NewRoomName();

    ServerSettings m_settings;
    _ENetHost* m_host = nullptr;
    uint16_t m_port = 0;
    ServerStats m_stats;
    std::map<_ENetPeer*, std::unique_ptr<Peer>> m_peers;
    std::map<uint64_t, std::unique_ptr<Room>> m_rooms; // by id: creation order
    uint64_t m_nextRoomId = 1;
    uint64_t m_nextUserId = 1;
    uint64_t m_startMs = 0;       // the clock at start
    uint64_t m_steadyStartMs = 0; // the steady clock at start
    uint64_t m_serialCursor = 0;  // serial matching hands rooms out in turn
    std::vector<_ENetPeer*> m_toForget;
};

} // namespace NavalRealtime

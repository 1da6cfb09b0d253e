/*
 * Relays room traffic between game clients over ENet. Service drives everything: it takes network
 * events, passes each decoded message through OnReceive and Handle to the method for its type,
 * then drops silent peers and flushes what was queued. A peer must authenticate first, then joins
 * or creates a room, and the room records its objects, properties and buffered calls so that later
 * joiners can be brought up to date. Peers are owned by m_peers and rooms by m_rooms; they refer
 * to each other by seat pointer and room id, which Leave must undo before a peer is erased.
 */
#include "tools/navalrealtime/RealtimeServer.h"

#include "External/Realtime/Enet.h"
#include "External/Realtime/RealtimeClient.h"
#include "External/Realtime/Wire.h"
#include "tools/navalrealtime/SqlFilter.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace NavalRealtime
{

using namespace Realtime;

// The state of one connection. Room seats hold plain pointers to it, so its address must stay
// valid for as long as it has a seat.
struct RealtimeServer::Peer
{
    ENetPeer* enet = nullptr;
    bool welcomed = false;
    // Set once by Drop. The entry stays in m_peers until the end of Service, and this flag keeps
    // it from being served or sent to meanwhile.
    bool dropped = false;
    std::string appId;
    std::string gameVersion;
    std::string region;
    std::string nickname;
    std::string userId;
    uint64_t roomId = 0; // 0: on the master server
    int32_t actor = 0;
    uint64_t connectedMs = 0;
    uint64_t lastMessageMs = 0;
    // Messages the peer may send right now; OnReceive refills this over time and takes one per
    // message.
    double tokens = 0;
    uint64_t lastRefillMs = 0;
};

struct RealtimeServer::View
{
    // The owner can change through TransferOwnership. The creator stays fixed and decides whose
    // departure destroys the object.
    int32_t owner = 0;
    int32_t creator = 0;
    // The original request is kept whole so that Join can replay it to players who arrive later.
    ToServer::Instantiate creation;
};

struct RealtimeServer::BufferedCall
{
    int32_t viewId = 0;
    int32_t sender = 0;
    std::string method;
    Array arguments;
};

struct RealtimeServer::Room
{
    struct Seat
    {
        Peer* peer;
        int32_t actor;
    };
    uint64_t id = 0;
    std::string name;
    std::string lobbyKey; // application, version, region and lobby: only equal keys meet
    uint8_t maxPlayers = 2;
    RoomOptions options;
    Table properties;
    std::vector<Seat> seats; // in actor order
    int32_t nextActor = 1;
    int32_t masterActor = 0;
    std::map<int32_t, View> views;
    // In order of arrival, which is the order in which Join replays them.
    std::vector<BufferedCall> buffered;

    [[nodiscard]] bool IsFull() const noexcept { return seats.size() >= maxPlayers; }
    // The custom properties that the lobby's filter may see.
    [[nodiscard]] Table LobbyProperties() const
    {
        Table visible;
        for (const std::string& name : options.lobbyProperties)
            if (const Value* value = properties.Find(Value(name)))
                visible.Set(Value(name), *value);
        return visible;
    }
};

namespace
{

constexpr int32_t VIEWS_PER_ACTOR = RealtimeClient::VIEWS_PER_ACTOR;

uint64_t SteadyMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// With the lengths in front, "ab" and "c" give "2:ab|1:c|" while "a" and "bc" give "1:a|2:bc|",
// although the plain texts joined would be equal.
std::string LobbyKey(const RealtimeServer* /*server*/, const std::string& appId, const std::string& version,
                     const std::string& region, const std::string& lobby)
{
    // Lengths first, so that no choice of texts can make two different keys equal.
    std::string key;
    for (const std::string* part : {&appId, &version, &region, &lobby})
        key += std::to_string(part->size()) + ":" + *part + "|";
    return key;
}

// The user id is left empty unless the room was created with publishUserId.
PlayerInfo InfoOf(const std::string& nickname, const std::string& userId, int32_t actor, bool publishUserId)
{
    return {actor, nickname, publishUserId ? userId : std::string()};
}

} // namespace

RealtimeServer::RealtimeServer(ServerSettings settings) : m_settings(std::move(settings))
{
    EnsureEnet();
    // Authenticate gives the first region to a client that names none, so the list must not be
    // empty.
    if (m_settings.regions.empty())
        m_settings.regions.push_back("eu");
    // With a limit of 0 every room would count as full from the start and nobody could be matched
    // into it.
    m_settings.maxPlayersPerRoom = std::max<uint8_t>(m_settings.maxPlayersPerRoom, 1);
}

RealtimeServer::~RealtimeServer()
{
    Stop();
}

// The start time plus the steady time elapsed since, so a later change of the system clock does
// not make it jump. With a start of 5000 and a steady clock that went from 200 to 950, it returns
// 5750.
uint64_t RealtimeServer::ClockMs() const noexcept
{
    return m_startMs + (SteadyMs() - m_steadyStartMs);
}

bool RealtimeServer::Start(std::string* error)
{
    ENetAddress address{};
    address.port = m_settings.port;
    if (enet_address_set_host_ip(&address, m_settings.host.c_str()) != 0)
    {
        if (error)
            *error = "not a numeric address: " + m_settings.host;
        return false;
    }
    m_host = enet_host_create(&address, m_settings.maxPeers, CHANNEL_COUNT, 0, 0);
    if (!m_host)
    {
        if (error)
            *error = "cannot listen on " + m_settings.host + ":" + std::to_string(m_settings.port);
        return false;
    }
    m_host->maximumPacketSize = MAX_TRANSPORT_PACKET_BYTES;
    ENetAddress bound{};
    // Asks the socket for its port, since a configured port of 0 lets the system choose one.
    m_port = enet_socket_get_address(m_host->socket, &bound) == 0 ? bound.port : m_settings.port;
    m_steadyStartMs = SteadyMs();
    m_startMs = m_settings.clockStartMs
                    ? *m_settings.clockStartMs
                    : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
    return true;
}

void RealtimeServer::Stop()
{
    if (!m_host)
        return;
    // Dropped peers were disconnected already. The host must still exist here, because both the
    // disconnect and the flush work on it.
    for (auto& [enet, peer] : m_peers)
        if (!peer->dropped)
            enet_peer_disconnect_now(enet, static_cast<uint32_t>(DisconnectCause::ServerRequest));
    enet_host_flush(m_host);
    // enet_peer_disconnect_now raises no event on this side, so Forget will not run for these
    // peers and the maps are emptied by hand.
    m_peers.clear();
    m_rooms.clear();
    enet_host_destroy(m_host);
    m_host = nullptr;
}

void RealtimeServer::Service(int timeoutMs)
{
    if (!m_host)
        return;
    ENetEvent event;
    // Only this call may wait, and a negative timeout counts as 0. The loop then takes events that
    // are already queued, without waiting again.
    int result = enet_host_service(m_host, &event, static_cast<enet_uint32>(std::max(timeoutMs, 0)));
    while (result > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
        {
            // A peer dropped earlier in this loop may still have messages queued; they are
            // ignored.
            auto it = m_peers.find(event.peer);
            if (it != m_peers.end() && !it->second->dropped)
                OnReceive(*it->second, event.packet->data, event.packet->dataLength);
            // ENet hands the packet over with the event, so it is released here even when the
            // message was ignored.
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            Forget(event.peer);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        result = enet_host_check_events(m_host, &event);
    }
    CheckPeers();
    // Erasing is put off until here because Drop can run while CheckPeers iterates over m_peers or
    // while a handler still holds a reference to the peer.
    for (ENetPeer* peer : m_toForget)
        m_peers.erase(peer);
    m_toForget.clear();
    enet_host_flush(m_host);
}

void RealtimeServer::OnConnect(ENetPeer* enet)
{
    auto peer = std::make_unique<Peer>();
    peer->enet = enet;
    peer->connectedMs = peer->lastMessageMs = peer->lastRefillMs = SteadyMs();
    // A new peer starts with a full allowance, so it can send a burst at once.
    peer->tokens = m_settings.messageBurst;
    const auto limit = static_cast<enet_uint32>(std::max(m_settings.idleTimeoutMs, 100));
    // Zero keeps ENet's default for the retry limit. The equal minimum and maximum make ENet give
    // up on an unresponsive connection after about the idle timeout, with a floor of 100 ms.
    enet_peer_timeout(enet, 0, limit, limit);
    m_peers[enet] = std::move(peer);
    ++m_stats.peersConnected;
}

// Handles a disconnect reported by ENet. A peer that Drop has already taken out of its room only
// needs its entry erased.
void RealtimeServer::Forget(ENetPeer* enet)
{
    auto it = m_peers.find(enet);
    if (it == m_peers.end())
        return;
    if (!it->second->dropped)
        Leave(*it->second);
    m_peers.erase(it);
}

// Ends a connection from the server's side. Leave runs first, while the peer still has its room
// and actor number, so that the others are told. The immediate disconnect raises no local event,
// so the peer is queued in m_toForget for Service to erase.
void RealtimeServer::Drop(Peer& peer, DisconnectCause cause)
{
    if (peer.dropped)
        return;
    Leave(peer);
    peer.dropped = true;
    ++m_stats.peersDropped;
    enet_peer_disconnect_now(peer.enet, static_cast<uint32_t>(cause));
    m_toForget.push_back(peer.enet);
}

void RealtimeServer::CheckPeers()
{
    const uint64_t now = SteadyMs();
    for (auto& [enet, peer] : m_peers)
    {
        if (peer->dropped)
            continue;
        // The handshake limit counts from the connection, the idle limit from the last message
        // that could be decoded. A Ping therefore keeps a welcomed player alive.
        if (!peer->welcomed && now - peer->connectedMs > static_cast<uint64_t>(m_settings.handshakeTimeoutMs))
            Drop(*peer, DisconnectCause::Silent);
        else if (peer->welcomed &&
                 now - peer->lastMessageMs > static_cast<uint64_t>(m_settings.idleTimeoutMs))
            Drop(*peer, DisconnectCause::Silent);
    }
}

void RealtimeServer::OnReceive(Peer& peer, const uint8_t* data, size_t length)
{
    const uint64_t now = SteadyMs();
    // The allowance grows with the time passed and is capped at messageBurst. At 20 messages per
    // second, a pause of 500 ms adds 500 * 20 / 1000 = 10 tokens.
    peer.tokens =
        std::min(m_settings.messageBurst, peer.tokens + static_cast<double>(now - peer.lastRefillMs) *
                                                            m_settings.messagesPerSecond / 1000.0);
    peer.lastRefillMs = now;
    // The token is taken before decoding, so an unreadable message costs as much as a good one.
    peer.tokens -= 1.0;
    if (peer.tokens < 0.0)
    {
        Drop(peer, DisconnectCause::Flooding);
        return;
    }
    std::optional<ClientMessage> message = DecodeClientMessage({data, length});
    if (!message)
    {
        Drop(peer, DisconnectCause::ProtocolError);
        return;
    }
    peer.lastMessageMs = now;
    Handle(peer, *message);
}

void RealtimeServer::Handle(Peer& peer, const ClientMessage& message)
{
    if (!peer.welcomed)
    {
        // Only the handshake is understood before the welcome.
        if (const auto* hello = std::get_if<ToServer::Authenticate>(&message))
            Authenticate(peer, *hello);
        else
            Drop(peer, DisconnectCause::ProtocolError);
        return;
    }
    // Chooses the handler by message type at compile time. Pong goes out unreliably, as a late
    // resend would carry an old time; its clock is the low 32 bits of ClockMs and wraps after
    // about 49.7 days.
    std::visit(
        [&](const auto& m)
        {
            using M = std::decay_t<decltype(m)>;
            namespace S = ToServer;
            if constexpr (std::is_same_v<M, S::Authenticate>)
                Drop(peer, DisconnectCause::ProtocolError); // a second handshake
            else if constexpr (std::is_same_v<M, S::SetNickname>)
            {
                peer.nickname = m.nickname;
                if (Room* room = RoomOf(peer))
                    Broadcast(*room, ToClient::NicknameChanged{peer.actor, m.nickname}, &peer);
            }
            else if constexpr (std::is_same_v<M, S::JoinRandomOrCreate>)
                JoinRandomOrCreate(peer, m);
            else if constexpr (std::is_same_v<M, S::LeaveRoom>)
            {
                // Seats are not kept for inactive players: every room's player time-to-live
                // is 0 here, so an inactive leave is a leave.
                Leave(peer);
                // Sent even if the peer was in no room, so each LeaveRoom gets an answer.
                Send(peer, ToClient::LeftRoom{});
            }
            else if constexpr (std::is_same_v<M, S::SetRoomProperties>)
                SetRoomProperties(peer, m);
            else if constexpr (std::is_same_v<M, S::Instantiate>)
                Instantiate(peer, m);
            else if constexpr (std::is_same_v<M, S::Destroy>)
                Destroy(peer, m);
            else if constexpr (std::is_same_v<M, S::Rpc>)
                RemoteCall(peer, m);
            else if constexpr (std::is_same_v<M, S::TransferOwnership>)
                TransferOwnership(peer, m);
            else if constexpr (std::is_same_v<M, S::RaiseEvent>)
                RaiseEvent(peer, m);
            else if constexpr (std::is_same_v<M, S::Ping>)
                Send(peer, ToClient::Pong{m.clientTime, static_cast<uint32_t>(ClockMs())}, false);
        },
        message);
}

// Accepts a peer only if it names a game version, the configured application (any, when none is
// configured) and a region on the list. An empty region means the first one. The peer's fields are
// set only after all checks pass.
void RealtimeServer::Authenticate(Peer& peer, const ToServer::Authenticate& m)
{
    if (m.gameVersion.empty() || (!m_settings.appId.empty() && m.appId != m_settings.appId))
    {
        Drop(peer, DisconnectCause::Refused);
        --m_stats.peersDropped; // a refusal is an answer, not a fault of the peer
        return;
    }
    const auto& regions = m_settings.regions;
    if (!m.region.empty() && std::find(regions.begin(), regions.end(), m.region) == regions.end())
    {
        Drop(peer, DisconnectCause::Refused);
        --m_stats.peersDropped;
        return;
    }
    peer.welcomed = true;
    peer.appId = m.appId;
    peer.gameVersion = m.gameVersion;
    peer.region = m.region.empty() ? regions.front() : m.region;
    peer.nickname = m.nickname;
    // Made-up ids come from a counter, so two of them are never equal within one server object.
    peer.userId = m.userId.empty() ? "user-" + std::to_string(m_nextUserId++) : m.userId;
    Send(peer, ToClient::Welcome{peer.userId, peer.region});
}

// Null means the peer is on the master server; the room handlers use this to ignore requests from
// players outside a room.
RealtimeServer::Room* RealtimeServer::RoomOf(const Peer& peer)
{
    if (peer.roomId == 0)
        return nullptr;
    auto it = m_rooms.find(peer.roomId);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

// Null when no seat has that actor number, which also makes this a test for being in the room.
RealtimeServer::Peer* RealtimeServer::PlayerPeer(Room& room, int32_t actor)
{
    for (const Room::Seat& seat : room.seats)
        if (seat.actor == actor)
            return seat.peer;
    return nullptr;
}

// Must be called before m_nextRoomId is advanced, so that the number in the name matches the
// room's id. The buffer holds 16 hex digits and the closing zero.
std::string RealtimeServer::NewRoomName()
{
    static std::mt19937_64 random(std::random_device{}());
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return "room-" + std::to_string(m_nextRoomId) + "-" + suffix;
}

// One message is handled at a time and to the end, so finding a seat and taking it can't be
// split by another player's request: two players never take the last seat of one room.
void RealtimeServer::JoinRandomOrCreate(Peer& peer, const ToServer::JoinRandomOrCreate& m)
{
    if (peer.roomId != 0)
    {
        Send(peer, ToClient::JoinFailed{"already in a room"});
        return;
    }
    // Stays empty for other lobby types, and an empty filter lets every room through below.
    std::optional<SqlFilter> filter;
    if (m.lobbyType == LobbyType::SqlFilter)
    {
        std::string error;
        filter = SqlFilter::Parse(m.filter, &error);
        if (!filter)
        {
            Send(peer, ToClient::JoinFailed{"the lobby filter is not valid: " + error});
            return;
        }
    }
    const std::string key = LobbyKey(this, peer.appId, peer.gameVersion, peer.region, m.lobby);
    std::vector<Room*> candidates;
    // A room qualifies if it shares the lobby key, has a free seat, has the expected size (0
    // accepts any) and passes the filter, which sees only the properties listed for the lobby.
    for (auto& [id, room] : m_rooms)
        if (room->lobbyKey == key && !room->IsFull() &&
            (m.expectedMaxPlayers == 0 || m.expectedMaxPlayers == room->maxPlayers) &&
            (!filter || filter->Matches(room->LobbyProperties())))
            candidates.push_back(room.get());
    Room* chosen = nullptr;
    if (!candidates.empty())
    {
        switch (m.mode)
        {
        case MatchmakingMode::FillRoom:
            // The fullest room; among equals the oldest (candidates are in creation order).
            chosen = *std::max_element(candidates.begin(), candidates.end(),
                                       [](Room* a, Room* b) { return a->seats.size() < b->seats.size(); });
            break;
        case MatchmakingMode::SerialMatching:
            // The cursor is shared by all lobbies and keeps growing: with 3 candidates and a
            // cursor of 7, index 1 is taken.
            chosen = candidates[m_serialCursor++ % candidates.size()];
            break;
        case MatchmakingMode::RandomMatching:
        {
            static std::mt19937 random(std::random_device{}());
            chosen = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)];
            break;
        }
        }
        Join(peer, *chosen, false);
        return;
    }
    // Reached only when no room matched. A name has to be unique only among rooms with the same
    // lobby key, and a full room still holds its name.
    if (!m.roomName.empty())
        for (auto& [id, room] : m_rooms)
            if (room->lobbyKey == key && room->name == m.roomName)
            {
                Send(peer, ToClient::JoinFailed{"a room of that name exists"});
                return;
            }
    auto room = std::make_unique<Room>();
    room->id = m_nextRoomId;
    room->name = m.roomName.empty() ? NewRoomName() : m.roomName;
    ++m_nextRoomId;
    room->lobbyKey = key;
    room->options = m.options;
    const uint8_t asked = m.options.maxPlayers;
    // With a server limit of 4, a request for 8 gives 4, a request for 2 gives 2, and 0 means the
    // limit itself.
    room->maxPlayers =
        asked == 0 ? m_settings.maxPlayersPerRoom : std::min(asked, m_settings.maxPlayersPerRoom);
    // Null stands for "no such property", as in SetRoomProperties, so it is not stored.
    for (const auto& [k, v] : m.options.customProperties)
        if (!v.IsNull())
            room->properties.Set(k, v);
    Room& created = *room;
    m_rooms.emplace(created.id, std::move(room));
    ++m_stats.roomsCreated;
    Join(peer, created, true);
}

// Seats the peer, then brings it up to date. JoinedRoom goes first, then the objects, then the
// buffered calls that refer to them; all of it uses the reliable channel, which keeps the order.
// The caller must have checked that the peer is in no room.
void RealtimeServer::Join(Peer& peer, Room& room, bool created)
{
    peer.roomId = room.id;
    // Actor numbers only grow and are not reused within a room, so appending keeps the seats in
    // actor order and a departed player's number cannot be mistaken for a new one.
    peer.actor = room.nextActor++;
    room.seats.push_back({&peer, peer.actor});
    // True only for the creator: while anyone is seated, Leave always names a successor.
    if (room.masterActor == 0)
        room.masterActor = peer.actor;
    const bool publish = room.options.publishUserId;
    ToClient::JoinedRoom joined{room.name, peer.actor, room.masterActor, room.maxPlayers,
                                created,   {},         room.properties};
    for (const Room::Seat& seat : room.seats)
        joined.players.push_back(InfoOf(seat.peer->nickname, seat.peer->userId, seat.actor, publish));
    Send(peer, joined);
    // What the room already holds, in the order it came to be.
    for (const auto& [viewId, view] : room.views)
    {
        const ToServer::Instantiate& c = view.creation;
        Send(peer, ToClient::Instantiated{viewId, view.owner, c.templateName, c.position, c.rotation, c.group,
                                          c.data});
    }
    for (const BufferedCall& call : room.buffered)
        Send(peer, ToClient::RpcCall{call.viewId, call.sender, call.method, call.arguments});
    Broadcast(room, ToClient::PlayerEntered{InfoOf(peer.nickname, peer.userId, peer.actor, publish)}, &peer);
}

// Takes the peer out of its room and tells those who remain. Does nothing for a peer without a
// room, so Drop, Forget and LeaveRoom may all call it without asking first.
void RealtimeServer::Leave(Peer& peer)
{
    Room* found = RoomOf(peer);
    peer.roomId = 0;
    if (!found)
        return;
    Room& room = *found;
    const int32_t actor = peer.actor;
    peer.actor = 0;
    // The seat goes before any broadcast, so the leaver receives none of the messages below.
    std::erase_if(room.seats, [&](const Room::Seat& s) { return s.peer == &peer; });
    if (room.seats.empty())
    {
        m_rooms.erase(room.id); // an empty room is not kept
        return;
    }
    // The leaver's objects and buffered calls go with it; objects of others that it held
    // go back to their creators.
    std::vector<int32_t> gone;
    // Ids are collected first and erased in a second loop, because erasing from the map here would
    // break the iteration.
    for (auto& [viewId, view] : room.views)
    {
        if (view.creator == actor)
            gone.push_back(viewId);
        else if (view.owner == actor)
        {
            // The creator is still seated: had it left, this object would have been destroyed with
            // it.
            view.owner = view.creator;
            Broadcast(room, ToClient::OwnerChanged{viewId, view.owner});
        }
    }
    for (int32_t viewId : gone)
    {
        room.views.erase(viewId);
        Broadcast(room, ToClient::Destroyed{viewId});
    }
    // Calls by others on a destroyed object go too, since a later joiner would have no object to
    // run them on.
    std::erase_if(room.buffered,
                  [&](const BufferedCall& c) { return c.sender == actor || !room.views.contains(c.viewId); });
    // Seats are in actor order, so the longest-seated player becomes master.
    if (room.masterActor == actor)
        room.masterActor = room.seats.front().actor;
    Broadcast(room, ToClient::PlayerLeft{actor, room.masterActor});
}

// Changes properties only if every expected value still holds, so of two players who set the same
// key from the same old value, only the first succeeds. A null expected value means that the key
// must be absent.
void RealtimeServer::SetRoomProperties(Peer& peer, const ToServer::SetRoomProperties& m)
{
    Room* room = RoomOf(peer);
    if (!room)
        return;
    for (const auto& [key, expected] : m.expected)
    {
        const Value* current = room->properties.Find(key);
        const bool equal = current ? *current == expected : expected.IsNull();
        if (!equal)
        {
            Send(peer,
                 ToClient::PropertiesRefused{"the room's " + key.ToText() + " is not the expected value"});
            return;
        }
    }
    // Edits a copy, so a request that would exceed MAX_ITEMS leaves the room unchanged. A null
    // value erases its key, and the size is checked after erasing, so one request can swap
    // properties in a full room.
    Table next = room->properties;
    for (const auto& [key, value] : m.properties)
    {
        if (value.IsNull())
            next.Erase(key);
        else
            next.Set(key, value);
    }
    if (next.Size() > MAX_ITEMS)
    {
        Send(peer, ToClient::PropertiesRefused{"a room holds at most " + std::to_string(MAX_ITEMS) +
                                               " properties"});
        return;
    }
    room->properties = std::move(next);
    // The sender gets this as well, as its confirmation. Nulls are passed on so that clients erase
    // those keys too.
    Broadcast(*room, ToClient::PropertiesChanged{peer.actor, m.properties});
}

// Integer division gives the actor that an id belongs to. If VIEWS_PER_ACTOR were 1000, actor 2
// could use 2001 to 2999; 2000 has remainder 0 and is refused. A repeated id or a full room is
// ignored as well, without an answer.
void RealtimeServer::Instantiate(Peer& peer, const ToServer::Instantiate& m)
{
    Room* room = RoomOf(peer);
    // A client names its objects inside its own range of ids; anything else is ignored.
    if (!room || m.viewId / VIEWS_PER_ACTOR != peer.actor || m.viewId % VIEWS_PER_ACTOR == 0 ||
        room->views.contains(m.viewId) || m.templateName.empty() ||
        room->views.size() >= m_settings.maxViewsPerRoom)
        return;
    room->views[m.viewId] = View{peer.actor, peer.actor, m};
    Broadcast(
        *room,
        ToClient::Instantiated{m.viewId, peer.actor, m.templateName, m.position, m.rotation, m.group, m.data},
        &peer);
}

// The owner, the creator and the room's master may destroy an object; a request from anyone else
// is ignored. Its buffered calls are removed with it, and the sender is not told, as it asked for
// this itself.
void RealtimeServer::Destroy(Peer& peer, const ToServer::Destroy& m)
{
    Room* room = RoomOf(peer);
    if (!room)
        return;
    auto it = room->views.find(m.viewId);
    if (it == room->views.end())
        return;
    const View& view = it->second;
    if (view.owner != peer.actor && view.creator != peer.actor && room->masterActor != peer.actor)
        return;
    room->views.erase(it);
    std::erase_if(room->buffered, [&](const BufferedCall& c) { return c.viewId == m.viewId; });
    Broadcast(*room, ToClient::Destroyed{m.viewId}, &peer);
}

// Relays a call on an existing object and, for the buffered targets, stores it for later joiners.
void RealtimeServer::RemoteCall(Peer& peer, const ToServer::Rpc& m)
{
    Room* room = RoomOf(peer);
    if (!room || !room->views.contains(m.viewId) || m.method.empty())
        return;
    const ToClient::RpcCall call{m.viewId, peer.actor, m.method, m.arguments};
    const bool buffered = m.target == Target::AllBuffered || m.target == Target::OthersBuffered ||
                          m.target == Target::AllBufferedViaServer;
    // When the buffer is full, the call is still relayed to the players present but not kept for
    // later ones.
    if (buffered && room->buffered.size() < m_settings.maxBufferedCallsPerRoom)
        room->buffered.push_back({m.viewId, peer.actor, m.method, m.arguments});
    switch (m.target)
    {
    case Target::All:
    case Target::AllBuffered:
    case Target::Others:
    case Target::OthersBuffered:
        // The sender has run its own copy already when the target includes it.
        Broadcast(*room, call, &peer);
        m_stats.remoteCallsRelayed += room->seats.size() - 1;
        break;
    case Target::AllViaServer:
    case Target::AllBufferedViaServer:
        // The sender is included here and runs the call when it comes back, so it sees the same
        // order as everyone else.
        Broadcast(*room, call);
        m_stats.remoteCallsRelayed += room->seats.size();
        break;
    case Target::MasterClient:
        if (Peer* master = PlayerPeer(*room, room->masterActor))
        {
            Send(*master, call);
            ++m_stats.remoteCallsRelayed;
        }
        break;
    }
}

void RealtimeServer::TransferOwnership(Peer& peer, const ToServer::TransferOwnership& m)
{
    Room* room = RoomOf(peer);
    if (!room)
        return;
    auto it = room->views.find(m.viewId);
    // The new owner must be seated in this room; otherwise nobody present would control the
    // object.
    if (it == room->views.end() || !PlayerPeer(*room, m.newOwner))
        return;
    // The owner hands its object on; the master may take any object back.
    if (it->second.owner != peer.actor && room->masterActor != peer.actor)
        return;
    it->second.owner = m.newOwner;
    Broadcast(*room, ToClient::OwnerChanged{m.viewId, m.newOwner});
}

// Relays an event without storing it, so later joiners do not get it even for a buffered target.
// Targets that include everyone fall to the default branch, which also sends the event back to its
// sender.
void RealtimeServer::RaiseEvent(Peer& peer, const ToServer::RaiseEvent& m)
{
    Room* room = RoomOf(peer);
    if (!room)
        return;
    const ToClient::Event event{m.code, peer.actor, m.content};
    switch (m.target)
    {
    case Target::Others:
    case Target::OthersBuffered:
        Broadcast(*room, event, &peer);
        break;
    case Target::MasterClient:
        if (Peer* master = PlayerPeer(*room, room->masterActor))
            Send(*master, event);
        break;
    default:
        Broadcast(*room, event);
        break;
    }
}

void RealtimeServer::Send(Peer& peer, const ServerMessage& message, bool reliable)
{
    if (peer.dropped)
        return;
    const std::vector<uint8_t> bytes = Encode(message);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes over the packet only when the send succeeds; on failure it still belongs to this
    // method.
    if (enet_peer_send(peer.enet, reliable ? CHANNEL_RELIABLE : CHANNEL_CLOCK, packet) != 0)
        enet_packet_destroy(packet);
}

// Encodes once and shares one packet among all receivers, with ENet counting the references. If no
// peer took it, because nobody else is seated or every send failed, the count is 0 and it must be
// destroyed here.
void RealtimeServer::Broadcast(Room& room, const ServerMessage& message, const Peer* except)
{
    const std::vector<uint8_t> bytes = Encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    for (const Room::Seat& seat : room.seats)
        if (seat.peer != except && !seat.peer->dropped)
            enet_peer_send(seat.peer->enet, CHANNEL_RELIABLE, packet);
    if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

} // namespace NavalRealtime

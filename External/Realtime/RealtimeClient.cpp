/*
 * Keeps one connection to the server and the state of one room, driven by polling. After Connect,
 * Service must be called regularly: it drains ENet's events, decodes each packet, lets Handle
 * update the state and the room, and tells the listeners. Joining and leaving send a request and
 * move to a waiting state, which the server's answer settles; a join answer that arrives in
 * another state is ignored. Close ends a connection and resets the state before listeners hear of
 * it, while AbandonTransport drops everything silently.
 */
#include "External/Realtime/RealtimeClient.h"

#include "External/Realtime/Enet.h"
#include "External/Realtime/Wire.h"

#include <enet/enet.h>

#include <algorithm>

namespace Realtime
{

// The pointer goes into the players vector, so adding, erasing or sorting players invalidates it;
// callers here copy the player before they change the list or notify.
const Player* Room::FindPlayer(int32_t actor) const noexcept
{
    for (const Player& player : players)
        if (player.actor == actor)
            return &player;
    return nullptr;
}

RealtimeClient::RealtimeClient()
{
    EnsureEnet();
}

// The peer goes first, because destroying the host frees it. Listeners are not told.
RealtimeClient::~RealtimeClient()
{
    if (m_peer)
        enet_peer_disconnect_now(m_peer, static_cast<uint32_t>(DisconnectCause::ClientRequest));
    if (m_host)
        enet_host_destroy(m_host);
}

// Wraps to 0 after 2^32 ms, about 49.7 days, so differences must be taken in uint32_t, where they
// stay right across the wrap.
uint32_t RealtimeClient::LocalMs() const noexcept
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
}

// False means that nothing was started: a connection exists or an earlier failure is still
// unreported. True promises only an outcome through the listeners. Even a failure found right here
// is stored in m_pendingFailure for the next Service, so OnDisconnected doesn't arrive before
// Connect has returned.
bool RealtimeClient::Connect(const ClientSettings& settings)
{
    if (m_state != ClientState::Disconnected || m_pendingFailure)
        return false;
    m_settings = settings;
    m_region.clear();
    m_state = ClientState::Connecting;
    m_stateSince = Clock::now();
    ENetAddress address{};
    address.port = settings.port;
    // A numeric address never blocks; a name is looked up once, here.
    if (enet_address_set_host_ip(&address, settings.host.c_str()) != 0 &&
        enet_address_set_host(&address, settings.host.c_str()) != 0)
    {
        m_state = ClientState::Disconnected;
        m_pendingFailure = DisconnectCause::ServerUnreachable;
        return true;
    }
    if (!m_host)
    {
        // No address makes this a client host that accepts no connections; it has room for one
        // peer and no bandwidth limits. It is kept for later connections.
        m_host = enet_host_create(nullptr, 1, CHANNEL_COUNT, 0, 0);
        if (!m_host)
        {
            m_state = ClientState::Disconnected;
            m_pendingFailure = DisconnectCause::ServerUnreachable;
            return true;
        }
        m_host->maximumPacketSize = MAX_TRANSPORT_PACKET_BYTES;
    }
    m_peer = enet_host_connect(m_host, &address, CHANNEL_COUNT, 0);
    if (!m_peer)
    {
        m_state = ClientState::Disconnected;
        m_pendingFailure = DisconnectCause::ServerUnreachable;
        return true;
    }
    // With equal minimum and maximum, ENet gives up after this time alone, however many resends it
    // has made. The floor turns a setting of 50 into 100, and keeps out 0, which ENet would take
    // as its own default.
    const auto limit = static_cast<enet_uint32>(std::max(settings.connectTimeoutMs, 100));
    enet_peer_timeout(m_peer, 0, limit, limit);
    return true;
}

void RealtimeClient::Disconnect(DisconnectCause cause)
{
    if (m_state == ClientState::Disconnected)
        return;
    Close(cause, true);
}

// With notifyServer the cause travels as the disconnection's data; without it the peer is reset
// and nothing is sent. Everything is cleared before the first listener runs, so a query from
// OnLeftRoom or OnDisconnected already finds no connection and no room.
void RealtimeClient::Close(DisconnectCause cause, bool notifyServer)
{
    if (m_peer)
    {
        if (notifyServer)
            enet_peer_disconnect_now(m_peer, static_cast<uint32_t>(cause));
        else
            enet_peer_reset(m_peer);
        m_peer = nullptr;
    }
    if (m_host)
        enet_host_flush(m_host);
    // Read before the state is overwritten, since it decides whether OnLeftRoom precedes
    // OnDisconnected.
    const bool wasInRoom = m_state == ClientState::InRoom;
    m_state = ClientState::Disconnected;
    m_room = {};
    // The offset belongs to this server's clock; at 0 samples the old ring entries no longer
    // count.
    m_clockSamples = 0;
    if (wasInRoom)
        Notify([](IClientListener& l) { l.OnLeftRoom(); });
    Notify([&](IClientListener& l) { l.OnDisconnected(cause); });
}

// Unlike Close, tells neither server nor listeners, and forgets a failure that still waits for
// Service. With m_host null the next Connect makes a new host.
void RealtimeClient::AbandonTransport() noexcept
{
    // Destroying the host resets its peers, which sends nothing, and closes only this
    // process's copy of the socket.
    if (m_host)
        enet_host_destroy(m_host);
    m_host = nullptr;
    m_peer = nullptr;
    m_pendingFailure.reset();
    m_state = ClientState::Disconnected;
    m_room = {};
    m_clockSamples = 0;
}

// A second registration is ignored, so a listener hears each event once. The list holds plain
// pointers: a listener must be removed before it is destroyed.
void RealtimeClient::AddListener(IClientListener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
        m_listeners.push_back(&listener);
}

void RealtimeClient::RemoveListener(IClientListener& listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), &listener);
    if (it == m_listeners.end())
        return;
    // Erasing during a dispatch would move the later listeners down one place, and the running
    // loop would skip one.
    if (m_dispatching)
        *it = nullptr; // compacted when the dispatch ends
    else
        m_listeners.erase(it);
}

// Calls may nest, as a listener can call Disconnect, which notifies again. m_dispatching counts
// the depth, and the emptied slots are removed only when it returns to 0, so the outer loops keep
// their positions. The loop goes by index because an added listener may reallocate the vector.
template <class F> void RealtimeClient::Notify(F&& call)
{
    ++m_dispatching;
    // Listeners added during the dispatch hear from the next one on.
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count; ++i)
        if (IClientListener* listener = m_listeners[i])
            call(*listener);
    if (--m_dispatching == 0)
        std::erase(m_listeners, nullptr);
}

// Works in any state: without a connection the name is just kept, and OnTransportConnected sends
// it with the handshake.
void RealtimeClient::SetNickname(std::string nickname)
{
    m_local.nickname = std::move(nickname);
    if (IsConnected())
        Send(ToServer::SetNickname{m_local.nickname});
    if (InRoom())
        for (Player& player : m_room.players)
            if (player.isLocal)
                player.nickname = m_local.nickname;
}

bool RealtimeClient::IsMasterClient() const noexcept
{
    return InRoom() && m_room.masterActor == m_local.actor;
}

// True means queued, not delivered. Pings go unreliably on a channel of their own: a resent ping
// would arrive late and inflate the measured round trip.
bool RealtimeClient::Send(const ClientMessage& message, bool reliable)
{
    if (!m_peer)
        return false;
    const std::vector<uint8_t> bytes = Encode(message);
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(m_peer, reliable ? CHANNEL_RELIABLE : CHANNEL_CLOCK, packet) != 0)
    {
        // ENet owns the packet only after a successful send; on failure it is still ours to free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void RealtimeClient::Service()
{
    if (m_pendingFailure)
    {
        const DisconnectCause cause = *m_pendingFailure;
        m_pendingFailure.reset();
        Notify([&](IClientListener& l) { l.OnDisconnected(cause); });
        return;
    }
    if (!m_host || !m_peer)
        return;
    ENetEvent event;
    // The timeout of 0 takes only what is already there, without waiting. m_peer is tested again
    // each time because handling an event can close the connection.
    while (m_peer && enet_host_service(m_host, &event, 0) > 0)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            OnTransportConnected();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // The span points into ENet's packet, which is freed on the next line, so it must not
            // be kept.
            OnPacket({event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            m_peer = nullptr; // ENet has already reset it
            // Before the transport is up, the cause is ServerUnreachable whatever the data says.
            // Later the data decides: 0 means a timeout, 6 is Flooding, and a number above Refused
            // (9), which this client has no name for, counts as ServerRequest.
            DisconnectCause cause = DisconnectCause::Timeout;
            if (m_state == ClientState::Connecting)
                cause = DisconnectCause::ServerUnreachable;
            else if (event.data != 0 && event.data <= static_cast<uint32_t>(DisconnectCause::Refused))
                cause = static_cast<DisconnectCause>(event.data);
            else if (event.data != 0)
                cause = DisconnectCause::ServerRequest;
            Close(cause, false);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    CheckTimers();
}

// Swaps the connect limit for the running one and restarts m_stateSince, so the welcome gets a
// full connectTimeoutMs of its own: with 5000, connecting may take close to 10 seconds in all.
// m_userId survives a disconnection, so a reconnect presents the id from the last welcome.
void RealtimeClient::OnTransportConnected()
{
    const auto limit = static_cast<enet_uint32>(std::max(m_settings.timeoutMs, 100));
    enet_peer_timeout(m_peer, 0, limit, limit);
    m_state = ClientState::Authenticating;
    m_stateSince = Clock::now();
    Send(ToServer::Authenticate{m_settings.appId, m_gameVersion, m_local.nickname, m_settings.region,
                                m_userId});
}

void RealtimeClient::CheckTimers()
{
    if (!m_peer)
        return;
    const Clock::time_point now = Clock::now();
    // A server that takes the transport but never welcomes is as good as absent.
    if (m_state == ClientState::Authenticating &&
        now - m_stateSince > std::chrono::milliseconds(m_settings.connectTimeoutMs))
    {
        Close(DisconnectCause::Timeout, true);
        return;
    }
    if (IsConnected() && now - m_lastPing >= std::chrono::milliseconds(m_settings.pingIntervalMs))
    {
        m_lastPing = now;
        Send(ToServer::Ping{LocalMs()}, false);
        // Sends the ping now; waiting for the next Service would count as round trip.
        enet_host_flush(m_host);
    }
}

void RealtimeClient::OnPacket(std::span<const uint8_t> bytes)
{
    std::optional<ServerMessage> message = DecodeServerMessage(bytes);
    if (!message)
    {
        // A server that sends what we can't read can't be trusted with the rest either.
        Close(DisconnectCause::ProtocolError, true);
        return;
    }
    Handle(*message);
}

void RealtimeClient::Handle(const ServerMessage& message)
{
    if (const auto* welcome = std::get_if<ToClient::Welcome>(&message))
    {
        // A repeated welcome must not pull a client that has moved on back to OnMaster.
        if (m_state != ClientState::Authenticating)
            return;
        m_userId = welcome->userId;
        m_local.userId = welcome->userId;
        m_region = welcome->region;
        m_state = ClientState::OnMaster;
        // The first ping goes out at once to get a clock sample early; setting m_lastPing stops
        // CheckTimers from sending another right after it.
        m_lastPing = Clock::now();
        Send(ToServer::Ping{LocalMs()}, false);
        Notify([](IClientListener& l) { l.OnConnectedToMaster(); });
        return;
    }
    if (const auto* pong = std::get_if<ToClient::Pong>(&message))
    {
        OnPong(*pong);
        return;
    }
    if (!IsConnected())
        return;
    HandleRoomMessage(message);
}

// Estimates how far the server's clock is ahead, assuming that the reply took half the round trip.
// A ping sent at 1000 and answered at 1080 with server time 501040 gives a round trip of 80 and an
// offset of 501040 + 40 - 1080 = 500000. A server clock behind ours simply wraps, and the later
// addition wraps it back.
void RealtimeClient::OnPong(const ToClient::Pong& pong)
{
    const uint32_t now = LocalMs();
    const uint32_t roundTrip = now - pong.clientTime;
    if (roundTrip > 60000)
        return; // a reply to a ping from before a clock reset
    const uint32_t offset = pong.serverTime + roundTrip / 2 - now;
    // A ring: once full, each new sample replaces the oldest.
    m_samples[static_cast<size_t>(m_clockSamples) % m_samples.size()] = {offset, roundTrip};
    ++m_clockSamples;
    const size_t held = std::min<size_t>(static_cast<size_t>(m_clockSamples), m_samples.size());
    // The quickest reply leaves the least room for error in the halving, so its offset is used
    // rather than a mean.
    const auto best = std::min_element(m_samples.begin(), m_samples.begin() + static_cast<ptrdiff_t>(held),
                                       [](const ClockSample& a, const ClockSample& b)
                                       { return a.roundTrip < b.roundTrip; });
    m_clockOffset = best->offset;
}

// Local time alone until the first pong. With an offset of 500000, local 1580 gives 501580. The
// result turns negative past 2147483647 and can step when a better sample changes the offset.
int32_t RealtimeClient::ServerTimestamp() const noexcept
{
    return static_cast<int32_t>(LocalMs() + (m_clockSamples > 0 ? m_clockOffset : 0));
}

int RealtimeClient::RoundTripTime() const noexcept
{
    if (!m_peer || !IsConnected())
        return 0;
    // The mean of the held ping samples; ENet's own figure starts from a guess of 500 ms.
    const size_t held = std::min<size_t>(static_cast<size_t>(m_clockSamples), m_samples.size());
    if (held == 0)
        return static_cast<int>(m_peer->roundTripTime);
    uint64_t sum = 0;
    for (size_t i = 0; i < held; ++i)
        sum += m_samples[i].roundTrip;
    return static_cast<int>(sum / held);
}

void RealtimeClient::HandleInRoom(const ToClient::PlayerEntered& m)
{
    if (m_room.FindPlayer(m.player.actor))
        return;
    m_room.players.push_back({m.player.actor, m.player.nickname, m.player.userId, false});
    std::sort(m_room.players.begin(), m_room.players.end(),
              [](const Player& a, const Player& b) { return a.actor < b.actor; });
    // A copy, since a listener may disconnect and so clear the room while the others are still
    // being told.
    const Player entered = *m_room.FindPlayer(m.player.actor);
    Notify([&](IClientListener& l) { l.OnPlayerEntered(entered); });
}

void RealtimeClient::HandleInRoom(const ToClient::PlayerLeft& m)
{
    const Player* found = m_room.FindPlayer(m.actor);
    if (!found)
        return;
    const Player left = *found;
    std::erase_if(m_room.players, [&](const Player& p) { return p.actor == m.actor; });
    // Compared before the new master is stored. Listeners of OnPlayerLeft already see the
    // shortened list and the new master; OnMasterChanged follows.
    const bool masterChanged = m_room.masterActor != m.masterActor;
    m_room.masterActor = m.masterActor;
    Notify([&](IClientListener& l) { l.OnPlayerLeft(left); });
    if (masterChanged)
        Notify([&](IClientListener& l) { l.OnMasterChanged(m.masterActor); });
}

// No listener is told; the new name shows when the player is next read.
void RealtimeClient::HandleInRoom(const ToClient::NicknameChanged& m)
{
    for (Player& player : m_room.players)
        if (player.actor == m.actor)
            player.nickname = m.nickname;
}

// A null value removes its key. Listeners get the table as received, nulls included, so they can
// tell which keys went.
void RealtimeClient::HandleInRoom(const ToClient::PropertiesChanged& m)
{
    for (const auto& [key, value] : m.changed)
    {
        if (value.IsNull())
            m_room.properties.Erase(key);
        else
            m_room.properties.Set(key, value);
    }
    Notify([&](IClientListener& l) { l.OnRoomPropertiesChanged(m.changed); });
}

void RealtimeClient::HandleInRoom(const ToClient::PropertiesRefused& m)
{
    Notify([&](IClientListener& l) { l.OnRoomPropertiesRefused(m.message); });
}

// The client keeps no list of networked objects; this and the next messages go straight to the
// listeners, of which NetworkSession keeps the views.
void RealtimeClient::HandleInRoom(const ToClient::Instantiated& m)
{
    Notify([&](IClientListener& l) { l.OnInstantiated(m); });
}

void RealtimeClient::HandleInRoom(const ToClient::Destroyed& m)
{
    Notify([&](IClientListener& l) { l.OnDestroyed(m.viewId); });
}

void RealtimeClient::HandleInRoom(const ToClient::RpcCall& m)
{
    Notify([&](IClientListener& l) { l.OnRemoteCall(m); });
}

void RealtimeClient::HandleInRoom(const ToClient::OwnerChanged& m)
{
    Notify([&](IClientListener& l) { l.OnOwnerChanged(m.viewId, m.owner); });
}

void RealtimeClient::HandleInRoom(const ToClient::Event& m)
{
    Notify([&](IClientListener& l) { l.OnEvent(m.code, m.sender, m.content); });
}

bool RealtimeClient::JoinRandomOrCreate(ToServer::JoinRandomOrCreate request)
{
    if (m_state != ClientState::OnMaster)
        return false;
    if (!Send(std::move(request)))
        return false;
    // Set only once the request is queued, so a failed send leaves the client free to try again.
    m_state = ClientState::Joining;
    return true;
}

bool RealtimeClient::LeaveRoom(bool becomeInactive)
{
    if (m_state != ClientState::InRoom || !Send(ToServer::LeaveRoom{becomeInactive}))
        return false;
    m_state = ClientState::Leaving;
    return true;
}

// Doesn't touch the local copy: that changes when the server sends PropertiesChanged.
bool RealtimeClient::SetRoomProperties(const Table& properties, const Table& expected)
{
    return InRoom() && Send(ToServer::SetRoomProperties{properties, expected});
}

// Numbers run from 1 to VIEWS_PER_ACTOR - 1 and then start over, so an id can't run into the next
// actor's range. If the constant were 1000, actor 3 would get 3001 to 3999, then 3001 again. 0
// means not in a room.
int32_t RealtimeClient::AllocateViewId()
{
    if (!InRoom())
        return 0;
    m_nextView = m_nextView % (VIEWS_PER_ACTOR - 1) + 1;
    return m_local.actor * VIEWS_PER_ACTOR + m_nextView;
}

bool RealtimeClient::SendInstantiate(const ToServer::Instantiate& message)
{
    return InRoom() && Send(message);
}

bool RealtimeClient::SendDestroy(int32_t viewId)
{
    return InRoom() && Send(ToServer::Destroy{viewId});
}

bool RealtimeClient::SendRemoteCall(int32_t viewId, const std::string& method, Target target,
                                    const Array& arguments)
{
    return InRoom() && Send(ToServer::Rpc{viewId, method, target, arguments});
}

bool RealtimeClient::SendTransferOwnership(int32_t viewId, int32_t newOwner)
{
    return InRoom() && Send(ToServer::TransferOwnership{viewId, newOwner});
}

bool RealtimeClient::RaiseEvent(uint8_t code, const Value& content, Target target)
{
    return InRoom() && Send(ToServer::RaiseEvent{code, target, content});
}

// Sorts messages by type at compile time: joining and leaving change the state here, the rest go
// to the HandleInRoom overload for their type and are dropped outside a room. A new server message
// without an overload doesn't compile.
void RealtimeClient::HandleRoomMessage(const ServerMessage& message)
{
    std::visit(
        [&](const auto& m)
        {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, ToClient::JoinedRoom>)
            {
                if (m_state != ClientState::Joining)
                    return;
                m_room = {m.roomName, m.maxPlayers, m.masterActor, m.properties, {}};
                for (const PlayerInfo& p : m.players)
                    m_room.players.push_back({p.actor, p.nickname, p.userId, p.actor == m.actor});
                m_local.actor = m.actor;
                // View numbers restart with each room.
                m_nextView = 0;
                // Set after the room is filled and before listeners run, so that OnJoinedRoom can
                // already send room messages.
                m_state = ClientState::InRoom;
                Notify([](IClientListener& l) { l.OnJoinedRoom(); });
            }
            else if constexpr (std::is_same_v<M, ToClient::JoinFailed>)
            {
                if (m_state != ClientState::Joining)
                    return;
                m_state = ClientState::OnMaster;
                Notify([&](IClientListener& l) { l.OnJoinRoomFailed(m.message); });
            }
            else if constexpr (std::is_same_v<M, ToClient::LeftRoom>)
            {
                // InRoom is accepted too, for a server that ends the stay without a LeaveRoom
                // request.
                if (m_state != ClientState::Leaving && m_state != ClientState::InRoom)
                    return;
                m_state = ClientState::OnMaster;
                m_room = {};
                m_local.actor = 0;
                Notify([](IClientListener& l) { l.OnLeftRoom(); });
                // Back on the master server, as after the first connection.
                Notify([](IClientListener& l) { l.OnConnectedToMaster(); });
            }
            else if constexpr (std::is_same_v<M, ToClient::Welcome> || std::is_same_v<M, ToClient::Pong>)
            {
            }
            else if (InRoom())
                HandleInRoom(m);
        },
        message);
}

} // namespace Realtime

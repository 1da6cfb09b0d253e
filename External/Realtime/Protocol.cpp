/*
 * Turns messages into packets and back. Encode writes an opcode taken from the message's place in
 * its variant, then passes an Out to Fields, which hands over every field in turn. Decoding checks
 * the size and opcode, builds the matching empty message and passes an In through the same Fields.
 * Field names don't travel, so both sides must agree on the order of the variants' alternatives
 * and of the fields. Read errors stay in the Reader and are judged once, at the end.
 */
#include "External/Realtime/Protocol.h"

#include "External/Realtime/Wire.h"

#include <utility>

namespace Realtime
{
namespace
{

// One description of each message's fields serves both directions: Out writes them, In reads.
struct Out
{
    Writer& w;
    void operator()(const std::string& v) { w.Text(v); }
    void operator()(uint8_t v) { w.U8(v); }
    void operator()(bool v) { w.Bool(v); }
    void operator()(int32_t v) { w.I32(v); }
    void operator()(uint32_t v) { w.U32(v); }
    void operator()(const Vector& v)
    {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
    }
    void operator()(const Rotation& v)
    {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
        w.F32(v.w);
    }
    void operator()(const Value& v) { w.Item(v); }
    void operator()(const Array& v) { w.Items(v); }
    void operator()(const Table& v) { w.Properties(v); }
    void operator()(const std::vector<std::string>& v) { w.Texts(v); }
    // Scoped enums don't convert to uint8_t by themselves, so this template takes them and sends
    // one byte: Target::MasterClient travels as 2.
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E v) { w.U8(static_cast<uint8_t>(v)); }
    // Only declared here: the body needs RoomOptionFields, which comes after both visitors.
    void operator()(const RoomOptions& v);
    void operator()(const PlayerInfo& v);
    void operator()(const std::vector<PlayerInfo>& v)
    {
        w.U16(static_cast<uint16_t>(v.size()));
        for (const PlayerInfo& p : v)
            (*this)(p);
    }
};

// How many values of E are valid on the wire, counted from 0. The general form has no body, so
// decoding an enum without its own count doesn't build. A count must grow with its enum, or the
// new value is refused on receipt.
template <class E> constexpr uint8_t EnumCount();
template <> constexpr uint8_t EnumCount<Target>()
{
    return TARGET_COUNT;
}
template <> constexpr uint8_t EnumCount<LobbyType>()
{
    return 2;
}
template <> constexpr uint8_t EnumCount<MatchmakingMode>()
{
    return 3;
}

// Mirror of Out: each overload must read the widths its counterpart writes, in the same order. A
// failed read doesn't stop the visitor; DecodeVariant throws the half-filled message away
// afterwards.
struct In
{
    Reader& r;
    void operator()(std::string& v) { v = r.Text(); }
    void operator()(uint8_t& v) { v = r.U8(); }
    void operator()(bool& v) { v = r.Bool(); }
    void operator()(int32_t& v) { v = r.I32(); }
    void operator()(uint32_t& v) { v = r.U32(); }
    void operator()(Vector& v)
    {
        v.x = r.F32();
        v.y = r.F32();
        v.z = r.F32();
    }
    void operator()(Rotation& v)
    {
        v.x = r.F32();
        v.y = r.F32();
        v.z = r.F32();
        v.w = r.F32();
    }
    void operator()(Value& v) { v = r.Item(); }
    void operator()(Array& v) { v = r.Items(); }
    void operator()(Table& v) { v = r.Properties(); }
    void operator()(std::vector<std::string>& v) { v = r.Texts(); }
    template <class E>
    requires std::is_enum_v<E>
    void operator()(E& v)
    {
        // An unknown number would become an enum value that no code expects. For LobbyType 0 and 1
        // pass, while 2 fails the packet; the cast below still runs, but its result is discarded
        // with the message.
        const uint8_t raw = r.U8();
        if (raw >= EnumCount<E>())
            r.Fail();
        v = static_cast<E>(raw);
    }
    void operator()(RoomOptions& v);
    void operator()(PlayerInfo& v);
    void operator()(std::vector<PlayerInfo>& v)
    {
        // The count comes from the sender, so it is held against MAX_ITEMS before any player is
        // added. The loop also stops at the first failed read, so a short packet can't make it
        // append all the players it announces.
        const uint16_t count = r.U16();
        if (count > MAX_ITEMS)
            r.Fail();
        for (uint16_t i = 0; i < count && r.Ok(); ++i)
            (*this)(v.emplace_back());
    }
};

// Fields of the shared records and of every message, in wire order.
template <class A, class T> void RoomOptionFields(A& a, T& v)
{
    a(v.maxPlayers);
    a(v.playerTtlMs);
    a(v.emptyRoomTtlMs);
    a(v.publishUserId);
    a(v.customProperties);
    a(v.lobbyProperties);
}
template <class A, class T> void PlayerFields(A& a, T& v)
{
    a(v.actor);
    a(v.nickname);
    a(v.userId);
}
void Out::operator()(const RoomOptions& v)
{
    RoomOptionFields(*this, v);
}
void Out::operator()(const PlayerInfo& v)
{
    PlayerFields(*this, v);
}
void In::operator()(RoomOptions& v)
{
    RoomOptionFields(*this, v);
}
void In::operator()(PlayerInfo& v)
{
    PlayerFields(*this, v);
}

// T is const when writing and mutable when reading, hence M without the const for the comparisons.
// A type that no branch names reaches the static_assert, which depends on M and so fires just for
// that type: a new message doesn't compile until its fields are listed here.
template <class A, class T> void Fields(A& a, T& m)
{
    using M = std::remove_const_t<T>;
    namespace S = ToServer;
    namespace C = ToClient;
    if constexpr (std::is_same_v<M, S::Authenticate>)
    {
        a(m.appId);
        a(m.gameVersion);
        a(m.nickname);
        a(m.region);
        a(m.userId);
    }
    else if constexpr (std::is_same_v<M, S::SetNickname>)
        a(m.nickname);
    else if constexpr (std::is_same_v<M, S::JoinRandomOrCreate>)
    {
        a(m.lobby);
        a(m.lobbyType);
        a(m.filter);
        a(m.expectedMaxPlayers);
        a(m.mode);
        a(m.roomName);
        a(m.options);
    }
    else if constexpr (std::is_same_v<M, S::LeaveRoom>)
        a(m.becomeInactive);
    else if constexpr (std::is_same_v<M, S::SetRoomProperties>)
    {
        a(m.properties);
        a(m.expected);
    }
    else if constexpr (std::is_same_v<M, S::Instantiate> || std::is_same_v<M, C::Instantiated>)
    {
        a(m.viewId);
        if constexpr (std::is_same_v<M, C::Instantiated>)
            a(m.owner);
        a(m.templateName);
        a(m.position);
        a(m.rotation);
        a(m.group);
        a(m.data);
    }
    else if constexpr (std::is_same_v<M, S::Destroy> || std::is_same_v<M, C::Destroyed>)
        a(m.viewId);
    else if constexpr (std::is_same_v<M, S::Rpc>)
    {
        a(m.viewId);
        a(m.method);
        a(m.target);
        a(m.arguments);
    }
    else if constexpr (std::is_same_v<M, S::TransferOwnership>)
    {
        a(m.viewId);
        a(m.newOwner);
    }
    else if constexpr (std::is_same_v<M, S::RaiseEvent>)
    {
        a(m.code);
        a(m.target);
        a(m.content);
    }
    else if constexpr (std::is_same_v<M, S::Ping>)
        a(m.clientTime);
    else if constexpr (std::is_same_v<M, C::Welcome>)
    {
        a(m.userId);
        a(m.region);
    }
    else if constexpr (std::is_same_v<M, C::JoinedRoom>)
    {
        a(m.roomName);
        a(m.actor);
        a(m.masterActor);
        a(m.maxPlayers);
        a(m.created);
        a(m.players);
        a(m.properties);
    }
    else if constexpr (std::is_same_v<M, C::JoinFailed> || std::is_same_v<M, C::PropertiesRefused>)
        a(m.message);
    else if constexpr (std::is_same_v<M, C::LeftRoom>)
    {
    }
    else if constexpr (std::is_same_v<M, C::PlayerEntered>)
        a(m.player);
    else if constexpr (std::is_same_v<M, C::PlayerLeft>)
    {
        a(m.actor);
        a(m.masterActor);
    }
    else if constexpr (std::is_same_v<M, C::NicknameChanged>)
    {
        a(m.actor);
        a(m.nickname);
    }
    else if constexpr (std::is_same_v<M, C::PropertiesChanged>)
    {
        a(m.sender);
        a(m.changed);
    }
    else if constexpr (std::is_same_v<M, C::RpcCall>)
    {
        a(m.viewId);
        a(m.sender);
        a(m.method);
        a(m.arguments);
    }
    else if constexpr (std::is_same_v<M, C::OwnerChanged>)
    {
        a(m.viewId);
        a(m.owner);
    }
    else if constexpr (std::is_same_v<M, C::Event>)
    {
        a(m.code);
        a(m.sender);
        a(m.content);
    }
    else if constexpr (std::is_same_v<M, C::Pong>)
    {
        a(m.clientTime);
        a(m.serverTime);
    }
    else
        static_assert(sizeof(M) == 0, "a message without a field description");
}

template <class Variant> std::vector<uint8_t> EncodeVariant(const Variant& message)
{
    Writer writer;
    // Opcodes start at 1, leaving 0 invalid: Authenticate has index 0 and goes out as 1, Ping has
    // index 10 and goes out as 11. Client and server messages are numbered separately, so the byte
    // means nothing without the direction.
    writer.U8(static_cast<uint8_t>(message.index() + 1));
    Out out{writer};
    std::visit([&](const auto& m) { Fields(out, m); }, message);
    return writer.Take();
}

// Turns the run-time index into a type: the fold compares it with each I, and the one match
// constructs that alternative inside result and reads its fields. For client messages index 2
// yields a JoinRandomOrCreate. An index past the last would leave result empty.
template <class Variant, size_t... I>
std::optional<Variant> DecodeAt(size_t index, Reader& reader, std::index_sequence<I...>)
{
    std::optional<Variant> result;
    In in{reader};
    ((index == I ? (void)Fields(in, std::get<I>(result.emplace(std::in_place_index<I>))) : void()), ...);
    return result;
}

template <class Variant> std::optional<Variant> DecodeVariant(std::span<const uint8_t> packet)
{
    if (packet.empty() || packet.size() > MAX_PACKET_BYTES)
        return std::nullopt;
    const size_t opcode = packet[0];
    // The index is the opcode less 1, so the last valid opcode equals the number of alternatives:
    // 15 for server messages.
    if (opcode == 0 || opcode > std::variant_size_v<Variant>)
        return std::nullopt;
    Reader reader(packet.subspan(1));
    std::optional<Variant> result =
        DecodeAt<Variant>(opcode - 1, reader, std::make_index_sequence<std::variant_size_v<Variant>>());
    // Catches reads that failed as well as bytes left over, so a half-filled message isn't
    // returned.
    if (!reader.Finished())
        return std::nullopt;
    return result;
}

} // namespace

// What no case names, such as a value cast from a number, falls out of the switch to "unknown".
// Without a default case the compiler can warn when a new cause has no name.
const char* DisconnectCauseName(DisconnectCause cause) noexcept
{
    switch (cause)
    {
    case DisconnectCause::None:
        return "none";
    case DisconnectCause::ClientRequest:
        return "closed by the client";
    case DisconnectCause::ServerUnreachable:
        return "server unreachable";
    case DisconnectCause::Timeout:
        return "timed out";
    case DisconnectCause::ServerRequest:
        return "closed by the server";
    case DisconnectCause::ProtocolError:
        return "malformed packet";
    case DisconnectCause::Flooding:
        return "too many messages";
    case DisconnectCause::Silent:
        return "silent for too long";
    case DisconnectCause::Background:
        return "application in the background";
    case DisconnectCause::Refused:
        return "handshake refused";
    }
    return "unknown";
}

std::vector<uint8_t> Encode(const ClientMessage& message)
{
    return EncodeVariant(message);
}

std::vector<uint8_t> Encode(const ServerMessage& message)
{
    return EncodeVariant(message);
}

std::optional<ClientMessage> DecodeClientMessage(std::span<const uint8_t> packet)
{
    return DecodeVariant<ClientMessage>(packet);
}

std::optional<ServerMessage> DecodeServerMessage(std::span<const uint8_t> packet)
{
    return DecodeVariant<ServerMessage>(packet);
}

} // namespace Realtime

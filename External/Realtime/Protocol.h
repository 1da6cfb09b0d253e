#pragma once
// The messages between the realtime client and the server, and their byte form. Each packet
// holds one message: an opcode byte, then the message's fields (Wire.h). Decoding answers
// nothing for a packet that is too long, unknown, truncated, carries trailing bytes or breaks
// a limit; the receiver then drops the sender.

#include "External/Realtime/Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace Realtime
{

// Who a remote call or an event reaches.
enum class Target : uint8_t
{
    All,
    Others,
    MasterClient,
    AllBuffered,
    OthersBuffered,
    AllViaServer,
    AllBufferedViaServer,
};
inline constexpr uint8_t TARGET_COUNT = 7;

enum class LobbyType : uint8_t
{
    Default,
    SqlFilter,
};

enum class MatchmakingMode : uint8_t
{
    FillRoom,       // the fullest open room first, then the oldest
    SerialMatching, // rooms in turn
    RandomMatching,
};

// Why a connection ended; travels as the disconnection's data from the server.
enum class DisconnectCause : uint8_t
{
    None,
    ClientRequest,     // the client called Disconnect
    ServerUnreachable, // the connection was never established
    Timeout,           // the other side stopped answering
    ServerRequest,     // the server closed the connection (shutdown)
    ProtocolError,     // a malformed or oversized packet
    Flooding,          // too many messages
    Silent,            // no message for longer than the server's idle limit
    Background,        // the application went to the background
    Refused,           // the server refused the handshake (application or version)
};
[[nodiscard]] const char* DisconnectCauseName(DisconnectCause cause) noexcept;

struct Vector
{
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector&) const = default;
};
struct Rotation
{
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Rotation&) const = default;
};

struct RoomOptions
{
    uint8_t maxPlayers = 0;     // 0: the server's limit
    int32_t playerTtlMs = 0;    // how long a leaving player's seat is kept
    int32_t emptyRoomTtlMs = 0; // how long an empty room is kept
    bool publishUserId = false; // players see each other's user ids
    Table customProperties;
    std::vector<std::string> lobbyProperties; // custom properties the lobby's filter can see
    bool operator==(const RoomOptions&) const = default;
};

struct PlayerInfo
{
    int32_t actor = 0;
    std::string nickname;
    std::string userId; // empty unless the room publishes user ids
    bool operator==(const PlayerInfo&) const = default;
};

namespace ToServer
{
struct Authenticate
{
    std::string appId;
    std::string gameVersion;
    std::string nickname;
    std::string region; // empty: the server's first region
    std::string userId;
};
struct SetNickname
{
    std::string nickname;
};
struct JoinRandomOrCreate
{
    std::string lobby;
    LobbyType lobbyType = LobbyType::SqlFilter;
    std::string filter;             // empty: any room
    uint8_t expectedMaxPlayers = 0; // 0: any
    MatchmakingMode mode = MatchmakingMode::FillRoom;
    std::string roomName; // empty: the server names a created room
    RoomOptions options;
};
struct LeaveRoom
{
    bool becomeInactive = false;
};
struct SetRoomProperties
{
    Table properties;
    Table expected; // applied only when the room's values equal these
};
struct Instantiate
{
    int32_t viewId = 0;
    std::string templateName;
    Vector position;
    Rotation rotation;
    uint8_t group = 0;
    Value data;
};
struct Destroy
{
    int32_t viewId = 0;
};
struct Rpc
{
    int32_t viewId = 0;
    std::string method;
    Target target = Target::All;
    Array arguments;
};
struct TransferOwnership
{
    int32_t viewId = 0;
    int32_t newOwner = 0;
};
struct RaiseEvent
{
    uint8_t code = 0;
    Target target = Target::Others;
    Value content;
};
struct Ping
{
    uint32_t clientTime = 0;
};
} // namespace ToServer

using ClientMessage =
    std::variant<ToServer::Authenticate, ToServer::SetNickname, ToServer::JoinRandomOrCreate,
                 ToServer::LeaveRoom, ToServer::SetRoomProperties, ToServer::Instantiate, ToServer::Destroy,
                 ToServer::Rpc, ToServer::TransferOwnership, ToServer::RaiseEvent, ToServer::Ping>;

namespace ToClient
{
struct Welcome
{
    std::string userId;
    std::string region;
};
struct JoinedRoom
{
    std::string roomName;
    int32_t actor = 0;
    int32_t masterActor = 0;
    uint8_t maxPlayers = 0;
    bool created = false;
    std::vector<PlayerInfo> players;
    Table properties;
};
struct JoinFailed
{
    std::string message;
};
struct LeftRoom
{
};
struct PlayerEntered
{
    PlayerInfo player;
};
struct PlayerLeft
{
    int32_t actor = 0;
    int32_t masterActor = 0;
};
struct NicknameChanged
{
    int32_t actor = 0;
    std::string nickname;
};
struct PropertiesChanged
{
    int32_t sender = 0;
    Table changed;
};
struct PropertiesRefused
{
    std::string message;
};
struct Instantiated
{
    int32_t viewId = 0;
    int32_t owner = 0;
    std::string templateName;
    Vector position;
    Rotation rotation;
    uint8_t group = 0;
    Value data;
};
struct Destroyed
{
    int32_t viewId = 0;
};
struct RpcCall
{
    int32_t viewId = 0;
    int32_t sender = 0;
    std::string method;
    Array arguments;
};
struct OwnerChanged
{
    int32_t viewId = 0;
    int32_t owner = 0;
};
struct Event
{
    uint8_t code = 0;
    int32_t sender = 0;
    Value content;
};
struct Pong
{
    uint32_t clientTime = 0;
    uint32_t serverTime = 0; // the server's millisecond clock, wrapped to 32 bits
};
} // namespace ToClient

using ServerMessage =
    std::variant<ToClient::Welcome, ToClient::JoinedRoom, ToClient::JoinFailed, ToClient::LeftRoom,
                 ToClient::PlayerEntered, ToClient::PlayerLeft, ToClient::NicknameChanged,
                 ToClient::PropertiesChanged, ToClient::PropertiesRefused, ToClient::Instantiated,
                 ToClient::Destroyed, ToClient::RpcCall, ToClient::OwnerChanged, ToClient::Event,
                 ToClient::Pong>;

[[nodiscard]] std::vector<uint8_t> Encode(const ClientMessage& message);
[[nodiscard]] std::vector<uint8_t> Encode(const ServerMessage& message);
[[nodiscard]] std::optional<ClientMessage> DecodeClientMessage(std::span<const uint8_t> packet);
[[nodiscard]] std::optional<ServerMessage> DecodeServerMessage(std::span<const uint8_t> packet);

} // namespace Realtime

#pragma once
// A realtime client for tests that records what its listener heard, and a bounded pump that
// services clients until a condition holds (a wait, never a timing assertion).

#include "External/Realtime/RealtimeClient.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace Testing
{

struct RecordingListener : Realtime::IClientListener
{
    int connected = 0;
    std::vector<Realtime::DisconnectCause> disconnects;
    int joined = 0;
    int left = 0;
    std::vector<std::string> joinFailures;
    std::vector<Realtime::Player> entered;
    std::vector<Realtime::Player> leftPlayers;
    std::vector<Realtime::Table> propertyChanges;
    std::vector<std::string> propertyRefusals;
    std::vector<Realtime::ToClient::Instantiated> instantiated;
    std::vector<int32_t> destroyed;
    std::vector<Realtime::ToClient::RpcCall> calls;
    std::vector<std::pair<int32_t, int32_t>> owners; // view, new owner
    std::vector<std::pair<uint8_t, Realtime::Value>> events;

    void OnConnectedToMaster() override { ++connected; }
    void OnDisconnected(Realtime::DisconnectCause cause) override { disconnects.push_back(cause); }
    void OnJoinedRoom() override { ++joined; }
    void OnJoinRoomFailed(const std::string& message) override { joinFailures.push_back(message); }
    void OnLeftRoom() override { ++left; }
    void OnPlayerEntered(const Realtime::Player& p) override { entered.push_back(p); }
    void OnPlayerLeft(const Realtime::Player& p) override { leftPlayers.push_back(p); }
    void OnRoomPropertiesChanged(const Realtime::Table& t) override { propertyChanges.push_back(t); }
    void OnRoomPropertiesRefused(const std::string& m) override { propertyRefusals.push_back(m); }
    void OnInstantiated(const Realtime::ToClient::Instantiated& m) override { instantiated.push_back(m); }
    void OnDestroyed(int32_t viewId) override { destroyed.push_back(viewId); }
    void OnRemoteCall(const Realtime::ToClient::RpcCall& c) override { calls.push_back(c); }
    void OnOwnerChanged(int32_t viewId, int32_t owner) override { owners.emplace_back(viewId, owner); }
    void OnEvent(uint8_t code, int32_t, const Realtime::Value& content) override
    {
        events.emplace_back(code, content);
    }
};

// A client with its recorder attached.
struct TestClient
{
    Realtime::RealtimeClient client;
    RecordingListener heard;

    explicit TestClient(std::string nickname = "PLAYER")
    {
        client.AddListener(heard);
        client.SetGameVersion("5.0");
        client.SetNickname(std::move(nickname));
    }
    ~TestClient() { client.RemoveListener(heard); }

    [[nodiscard]] static Realtime::ClientSettings Local(uint16_t port)
    {
        Realtime::ClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.connectTimeoutMs = 1000;
        settings.timeoutMs = 1500;
        settings.pingIntervalMs = 100;
        return settings;
    }
};

// Services every client until `done` answers true or `timeoutMs` passes; answers `done()`.
inline bool PumpUntil(std::initializer_list<Realtime::RealtimeClient*> clients,
                      const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        for (Realtime::RealtimeClient* client : clients)
            client->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Services the clients for `ms` milliseconds (to let messages that must not come not come).
inline void PumpFor(std::initializer_list<Realtime::RealtimeClient*> clients, int ms)
{
    PumpUntil(
        clients, [] { return false; }, ms);
}

// The matchmaking request of the game: rooms of two in the filtered lobby.
inline Realtime::ToServer::JoinRandomOrCreate RandomJoin(std::string filter = {}, std::string id = "room-id")
{
    Realtime::ToServer::JoinRandomOrCreate request;
    request.lobby = "RandomLobby";
    request.lobbyType = Realtime::LobbyType::SqlFilter;
    request.filter = std::move(filter);
    request.options.maxPlayers = 2;
    request.options.publishUserId = true;
    request.options.customProperties.Set("C0", std::move(id));
    request.options.lobbyProperties = {"C0"};
    return request;
}

} // namespace Testing

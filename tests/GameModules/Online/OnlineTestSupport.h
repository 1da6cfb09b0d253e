#pragma once
// A headless world whose realtime session talks to a real navalrealtime, and a peer client
// outside the world to meet in rooms.

#include "Engine/Scenes/Templates.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "GameModules/Frame/Services.h"
#include "tests/Support/RealtimeServerProcess.h"
#include "tests/Support/RealtimeTestClient.h"
#include "tests/Support/TestWorld.h"

#include <chrono>
#include <thread>

namespace Testing
{

class OnlineWorldTest : public WorldTest
{
protected:
    ~OnlineWorldTest() override { Game::Services::Clear(); }

    Realtime::RealtimeClient& Client() { return Realtime::NetworkSession::Current().Client(); }

    // Runs frames (and services the peers) until `done` or the time is up; answers done().
    bool RunUntil(const std::function<bool()>& done, std::initializer_list<TestClient*> peers = {},
                  int timeoutMs = 5000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            RunFrames(1);
            for (TestClient* peer : peers)
                peer->client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    [[nodiscard]] static Realtime::ClientSettings Local(uint16_t port) { return TestClient::Local(port); }
};

} // namespace Testing

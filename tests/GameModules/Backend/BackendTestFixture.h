#pragma once
// A headless world with its own data folder and the services the backend module reads: the
// game bus, the JSON storage and the credentials delegate. Short HTTP limits, so that a dead
// server ends a task within a second or two. Servers are real: the navalbackend program, or
// a small server in the test process where a test must see or shape the exact exchange.

#include "Engine/Core/TypeInfo.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Http.h"
#include "GameModules/Backend/DefaultServerManager.h"
#include "GameModules/Backend/FirebaseServerSettings.h"
#include "GameModules/Backend/MarlinServerDelegate.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/Support/FileFaults.h"
#include "tests/Support/TestWorld.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace Testing
{

// A real HTTP server in the test process on a free loopback port.
class LocalHttpServer
{
public:
    LocalHttpServer() : m_server(std::make_unique<httplib::Server>())
    {
        m_server->set_keep_alive_max_count(1);
        m_port = m_server->bind_to_any_port("127.0.0.1");
    }
    ~LocalHttpServer()
    {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    httplib::Server& Server() { return *m_server; }
    // Call after the routes are set.
    void Start()
    {
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    [[nodiscard]] std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

class BackendTest : public WorldTest
{
protected:
    BackendTest()
    {
        Engine::DataFolder::SetRoot(m_folder.Path());
        m_limits = Engine::HttpClient::Limits();
        Engine::HttpClient::SetLimits({2, 1, 5, 1024 * 1024});
        Game::Services::Set<Game::IEventBus>(std::make_shared<Game::DefaultEventBus>());
        Game::Services::Set<Game::IStorage>(std::make_shared<Game::DefaultJsonStorage>());
        Game::Services::Set<Game::IServerDelegate>(std::make_shared<Game::MarlinServerDelegate>());
    }
    ~BackendTest() override
    {
        Game::Services::Clear();
        Game::FirebaseServerSettings::SetBaseUrlOverride("");
        Game::FirebaseServerSettings::SetExtraCaFileOverride("");
        Engine::HttpClient::SetLimits(m_limits);
        Engine::HttpClient::SetExtraCaFile({});
        Engine::DataFolder::SetRoot(TestDataRoot());
    }

    void UseBackend(const std::string& baseUrl) { Game::FirebaseServerSettings::SetBaseUrlOverride(baseUrl); }
    Game::PlayerProfile& Profile()
    {
        return *Game::Services::Get<Game::IStorage>()->GetRef<Game::PlayerProfile>();
    }
    Game::DefaultServerManager& StartManager()
    {
        auto manager = std::make_shared<Game::DefaultServerManager>();
        Game::Services::Set<Game::IServerManager>(manager);
        return *manager;
    }

    // Frames (each with a little real time for the network) until `done`; false when it did
    // not happen within the bound. The bound keeps a broken build from hanging, nothing more.
    bool RunUntil(const std::function<bool()>& done, int boundSeconds = 20)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    bool RunUntilFinished(const std::shared_ptr<Game::ServerTaskResult>& result)
    {
        return RunUntil([&] { return result->Finished(); });
    }

    ScopedTempFolder m_folder;
    Engine::HttpLimits m_limits;
};

} // namespace Testing

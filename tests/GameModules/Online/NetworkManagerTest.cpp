/*
 * Drives NetworkManager against a separate server process on this machine, through connecting,
 * losing the connection, joining rooms and banning them. The server's address is set as an
 * override before a manager is made, because the manager connects from its Start. RunUntil runs
 * frames until a condition holds and also serves the extra test clients it is given. Leaving a
 * room bans its id, the banned ids make up the lobby filter, and the filter goes into the next
 * join request. Each test works in a data folder of its own.
 */
#include "GameModules/Online/NetworkManager.h"

#include "Engine/Core/Time.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "GameModules/Online/OnlineTemplates.h"
#include "GameModules/Online/RealtimeServiceSettings.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "tests/GameModules/Online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{

using Game::NetworkManager;
using Realtime::ClientState;

class NetworkManagerTest : public Testing::OnlineWorldTest
{
protected:
    NetworkManagerTest()
    {
        // The process id and the test name keep runs side by side out of each other's files. What
        // an earlier run with the same id left is deleted first.
        m_folder = std::filesystem::temp_directory_path() /
                   ("naval-online-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        Engine::DataFolder::SetRoot(m_folder);
        // MakeManager loads its holder by template name, so the templates have to be registered
        // before any test body runs.
        Game::RegisterOnlineTemplates();
    }
    ~NetworkManagerTest() override
    {
        // The override and the data root are process-wide and would reach later tests. The root is
        // moved away before its folder is deleted.
        Game::RealtimeServiceSettings::ClearOverride();
        Engine::DataFolder::SetRoot(Testing::TestDataRoot());
        std::filesystem::remove_all(m_folder);
    }

    // Port 0 lets the system pick a free one, which is why the address is built from Port() after
    // the start. Being a void function allows the ASSERT macros, but a failure ends only this
    // helper and not the test.
    void StartServer(uint16_t port = 0)
    {
        ASSERT_TRUE(m_server.Start(port));
        ASSERT_TRUE(
            Game::RealtimeServiceSettings::SetOverride("127.0.0.1:" + std::to_string(m_server.Port())));
    }

    // The manager as start-up makes it; it connects from its Start.
    NetworkManager& MakeManager()
    {
        Engine::GameObject& holder = Engine::Instantiate(Engine::Templates::Load("NetworkManagerHolder"));
        return *holder.GetComponent<NetworkManager>();
    }

    NetworkManager& ConnectedManager()
    {
        StartServer();
        NetworkManager& manager = MakeManager();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(RunUntil([&] { return manager.IsConnected(); }));
        return manager;
    }

    // Frames whose real time passes at the headless frame step, however fast they run.
    void RunRealSeconds(double seconds) { RunSeconds(seconds); }

    std::filesystem::path m_folder;
    Testing::RealtimeServerProcess m_server;
};

TEST_F(NetworkManagerTest, ConnectsAtStartWithTheVersionAndTheStoredName)
{
    auto storage = std::make_shared<Game::DefaultJsonStorage>(Game::JsonConverterList{});
    storage->GetRef<Game::PlayerProfile>()->name = "HEDGEHOG";
    // Registered before the manager is made, since the nickname is taken from the stored profile
    // for the connection.
    Game::Services::Set<Game::IStorage>(storage);
    NetworkManager& manager = ConnectedManager();
    EXPECT_TRUE(manager.IsConnected());
    EXPECT_EQ(Client().GameVersion(), "5.0");
    EXPECT_EQ(Client().Nickname(), "HEDGEHOG");
    EXPECT_TRUE(m_log.Contains("[Network] connected to the realtime server"));
}

TEST_F(NetworkManagerTest, TheRegionIsRememberedAcrossRuns)
{
    EXPECT_EQ(NetworkManager::LastServerUsed(), "");
    ConnectedManager();
    EXPECT_EQ(NetworkManager::LastServerUsed(), "eu");
    // Written while the root still is this test's folder. Changing the root first would leave
    // nothing here to read back.
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    // Another folder is another installation; back in this one the region is still there.
    Engine::DataFolder::SetRoot(m_folder / "other");
    EXPECT_EQ(NetworkManager::LastServerUsed(), "");
    Engine::DataFolder::SetRoot(m_folder);
    EXPECT_EQ(NetworkManager::LastServerUsed(), "eu");
}

TEST_F(NetworkManagerTest, ALostConnectionIsRetriedTwoRealSecondsLaterEvenWhilePaused)
{
    NetworkManager& manager = ConnectedManager();
    const uint16_t port = m_server.Port();
    // Scaled time stands still from here on, so a retry delay counted in game time would never run
    // out.
    Engine::Time::SetTimeScale(0.0f); // the game is paused
    m_server.Stop();
    ASSERT_TRUE(RunUntil([&] { return Client().State() == ClientState::Disconnected; }));
    EXPECT_FALSE(manager.IsConnected()); // at once
    const double lostAt = Engine::Time::RealtimeSinceStartupPrecise();
    // Stops just short of the delay, which splits the check in two: no attempt at 1.9 s, and one
    // within 0.05 s of 2.0.
    RunRealSeconds(1.9);
    EXPECT_EQ(Client().State(), ClientState::Disconnected) << "no attempt before 2 s";
    ASSERT_TRUE(RunUntil([&] { return Client().State() != ClientState::Disconnected; }));
    EXPECT_NEAR(Engine::Time::RealtimeSinceStartupPrecise() - lostAt, 2.0, 0.05);

    // The server comes back on its port: the attempts that follow find it.
    ASSERT_TRUE(m_server.Start(port));
    ASSERT_TRUE(RunUntil([&] { return manager.IsConnected(); }, {}, 15000));
    EXPECT_TRUE(m_log.Contains("lost the realtime server"));
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(NetworkManagerTest, AServerThatHangsIsLeftByTimeoutAndFoundAgainWhenItWakes)
{
    NetworkManager& manager = ConnectedManager();
    manager.JoinRandomRoom();
    // Being in a room first lets the test see that the timeout drops the room together with the
    // connection.
    ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }));
    m_server.Pause(); // the process stops answering, its socket stays open
    // The settings' timeout (4 s) ends the connection; the game runs frames all along.
    const int64_t framesBefore = Engine::Time::FrameCount();
    ASSERT_TRUE(RunUntil([&] { return !manager.IsConnected(); }, {}, 10000));
    EXPECT_GT(Engine::Time::FrameCount(), framesBefore);
    EXPECT_EQ(Client().CurrentRoom(), nullptr);
    m_server.Resume();
    ASSERT_TRUE(RunUntil([&] { return manager.IsConnected(); }, {}, 15000));
}

TEST_F(NetworkManagerTest, WithNoServerTheGamePlaysOnAndLogsOncePerChange)
{
    // A port that nobody listens on.
    StartServer();
    const uint16_t port = m_server.Port();
    // Starting a server and killing it yields a port that was free and is already set as the
    // address. The port is read before the kill because the server is started on it again below.
    m_server.Kill();
    NetworkManager& manager = MakeManager();
    // Several failed attempts: each ends unreachable and is followed by another.
    int attempts = 0;
    ClientState last = ClientState::Disconnected;
    // Used as a timed run that is meant to reach its limit: the condition samples the client's
    // state as it goes and would end the run early only on a connection.
    ASSERT_FALSE(RunUntil(
        [&]
        {
            const ClientState now = Client().State();
            // Counts the step from Disconnected to Connecting, not the frames spent connecting.
            // Attempts begin at about 0 s and 4 s, so two fit into the limit of 6000 ms.
            if (now == ClientState::Connecting && last == ClientState::Disconnected)
                ++attempts;
            last = now;
            return manager.IsConnected();
        },
        {}, 6000));
    // Each attempt waits out the connection timeout of the settings (2 s), then 2 s more.
    EXPECT_GE(attempts, 2);
    int unreachableLines = 0;
    for (const Testing::LogLine& line : m_log.Lines())
        unreachableLines += line.text.find("not reachable") != std::string::npos ? 1 : 0;
    // At least two attempts failed, yet the line appears once, because the state did not change
    // between them.
    EXPECT_EQ(unreachableLines, 1);

    ASSERT_TRUE(m_server.Start(port));
    ASSERT_TRUE(RunUntil([&] { return manager.IsConnected(); }, {}, 15000));
}

TEST_F(NetworkManagerTest, TheFilterNamesTheLastFifteenBannedRoomsOldestFirst)
{
    NetworkManager& manager = ConnectedManager();
    EXPECT_EQ(manager.BuildLobbyFilter(), "");
    EXPECT_TRUE(manager.BuildJoinRequest().filter.empty());

    std::vector<std::string> ids;
    // One room more than the list holds: the first id is pushed out and indices 1 to 15 remain,
    // which is where the expected text starts.
    for (int i = 0; i < 16; ++i)
    {
        manager.JoinRandomRoom();
        ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }));
        // Read while still in the room, because leaving it takes its properties away.
        ids.push_back(Client().CurrentRoom()->properties.Find("C0")->AsString());
        manager.ExitRoomAndBanIt();
        // The next join has to wait until the client is back on the master.
        ASSERT_TRUE(RunUntil([&] { return Client().State() == ClientState::OnMaster; }));
    }
    ASSERT_EQ(manager.BannedRooms().size(), NetworkManager::MAX_BANNED_ROOMS);
    std::string expected;
    for (int i = 1; i < 16; ++i)
        expected += (i > 1 ? " AND " : "") + std::string("C0 != '") + ids[static_cast<size_t>(i)] + "'";
    EXPECT_EQ(manager.BuildLobbyFilter(), expected);
    EXPECT_EQ(manager.BuildJoinRequest().filter, expected);
    // Leaving when not in a room changes nothing.
    manager.ExitRoomAndBanIt();
    EXPECT_EQ(manager.BannedRooms().size(), NetworkManager::MAX_BANNED_ROOMS);
}

TEST_F(NetworkManagerTest, ABannedRoomIsNotJoinedAgain)
{
    NetworkManager& manager = ConnectedManager();
    Testing::TestClient host("HOST");
    ASSERT_TRUE(host.client.Connect(Local(m_server.Port())));
    ASSERT_TRUE(RunUntil([&] { return host.client.IsConnected(); }, {&host}));
    ASSERT_TRUE(host.client.JoinRandomOrCreate(Testing::RandomJoin({}, "hosts-room")));
    ASSERT_TRUE(RunUntil([&] { return host.client.InRoom(); }, {&host}));

    manager.JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }, {&host}));
    EXPECT_EQ(Client().CurrentRoom()->name, host.client.CurrentRoom()->name);
    // The ban goes by this property and not by the room's name, so the test gives the host's room
    // an id it can recognize.
    EXPECT_EQ(*Client().CurrentRoom()->properties.Find("C0"), Realtime::Value("hosts-room"));
    manager.JoinRandomRoom(); // already in a room: ignored
    manager.ExitRoomAndBanIt();
    // Waits for both sides: the client is back on the master and the host has heard it leave. Only
    // then is the seat free, so a later miss is due to the ban and not to a full room.
    ASSERT_TRUE(RunUntil(
        [&] { return Client().State() == ClientState::OnMaster && host.heard.leftPlayers.size() == 1; },
        {&host}));
    EXPECT_EQ(manager.BannedRooms(), std::deque<std::string>{"hosts-room"});

    // The host's room has a free seat again, but it is banned: a room of our own comes.
    manager.JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }, {&host}));
    EXPECT_NE(Client().CurrentRoom()->name, host.client.CurrentRoom()->name);
}

TEST_F(NetworkManagerTest, TheJoinRequestCarriesTheRoomOptionsAndAFreshId)
{
    NetworkManager& manager = ConnectedManager();
    const Realtime::ToServer::JoinRandomOrCreate first = manager.BuildJoinRequest();
    // Building a request sends nothing, so two can be made in a row and compared.
    const Realtime::ToServer::JoinRandomOrCreate second = manager.BuildJoinRequest();
    EXPECT_EQ(first.lobby, "RandomLobby");
    EXPECT_EQ(first.lobbyType, Realtime::LobbyType::SqlFilter);
    EXPECT_EQ(first.mode, Realtime::MatchmakingMode::FillRoom);
    EXPECT_EQ(first.expectedMaxPlayers, 0);
    EXPECT_TRUE(first.roomName.empty());
    EXPECT_EQ(first.options.maxPlayers, 2);
    EXPECT_EQ(first.options.playerTtlMs, 0);
    EXPECT_EQ(first.options.emptyRoomTtlMs, 0);
    EXPECT_TRUE(first.options.publishUserId);
    // C0 is listed for the lobby as well as set on the room; it is the key that the filter
    // compares.
    EXPECT_EQ(first.options.lobbyProperties, std::vector<std::string>{"C0"});
    ASSERT_EQ(first.options.customProperties.Size(), 1u);
    const std::string id = first.options.customProperties.Find("C0")->AsString();
    // Lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << id;
    EXPECT_NE(second.options.customProperties.Find("C0")->AsString(), id);
}

TEST(NetworkManagerIdTest, RoomIdsAreDistinctGuids)
{
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(NetworkManager::NewRoomId());
    // The set drops duplicates, so a single repeated id would leave fewer than 1000.
    EXPECT_EQ(ids.size(), 1000u);
}

TEST_F(NetworkManagerTest, ABannedIdWithQuotesStaysOneText)
{
    StartServer();
    NetworkManager& manager = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return manager.IsConnected(); }));
    Testing::TestClient host("HOST");
    ASSERT_TRUE(host.client.Connect(Local(m_server.Port())));
    ASSERT_TRUE(RunUntil([&] { return host.client.IsConnected(); }, {&host}));
    // Another player's room id built to widen our filter if it were pasted in as it is.
    ASSERT_TRUE(host.client.JoinRandomOrCreate(Testing::RandomJoin({}, "x' OR C0 != '")));
    ASSERT_TRUE(RunUntil([&] { return host.client.InRoom(); }, {&host}));
    manager.JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }, {&host}));
    manager.ExitRoomAndBanIt();
    ASSERT_TRUE(RunUntil([&] { return Client().State() == ClientState::OnMaster; }, {&host}));
    // Every quote inside the id is doubled and the whole is wrapped in one more pair. The id ends
    // in a quote, so the text ends in three: two for that quote and one that closes it.
    EXPECT_EQ(manager.BuildLobbyFilter(), "C0 != 'x'' OR C0 != '''");
    manager.JoinRandomRoom();
    ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }, {&host}));
    // The host's room has a free seat again, so landing elsewhere shows that the server read the
    // quoted id as one value and left that room out.
    EXPECT_NE(Client().CurrentRoom()->name, host.client.CurrentRoom()->name);
}

TEST_F(NetworkManagerTest, GoingToTheBackgroundClosesTheConnectionAndComingBackReconnects)
{
    NetworkManager& manager = ConnectedManager();
    Backend().QueuePause(true);
    RunFrames(1);
    // A single frame is enough: the connection is closed on the pause itself and not left to a
    // timeout.
    EXPECT_FALSE(manager.IsConnected());
    Backend().QueuePause(false, 30.0); // half a minute away
    ASSERT_TRUE(RunUntil([&] { return manager.IsConnected(); }));
}

} // namespace

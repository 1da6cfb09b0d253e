/*
 * Runs the realtime server as a process of its own and talks to it with two kinds of peers:
 * TestClient, which follows the protocol, and RawPeer, which can send any bytes in any order. A
 * test first starts the server with the options it needs and then connects to its port. Clients
 * are serviced from the test's own thread while it waits, so a test decides who stays responsive
 * by choosing whom it pumps. The checks cover who is dropped and for what cause, who shares a
 * room, and whether the others are still served.
 */
#include "tools/navalrealtime/RealtimeServer.h"

#include "External/Realtime/Enet.h"
#include "External/Realtime/Wire.h"
#include "tests/Support/RealtimeServerProcess.h"
#include "tests/Support/RealtimeTestClient.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

using namespace Realtime;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::RandomJoin;
using Testing::TestClient;

// A bare ENet peer that sends whatever the test wants, as a broken or hostile client would.
class RawPeer
{
public:
    // ENet must be initialised before a host is made. A host without an address accepts no
    // connections; this one has room for a single peer and no bandwidth limit.
    explicit RawPeer(uint16_t port)
    {
        EnsureEnet();
        m_host = enet_host_create(nullptr, 1, CHANNEL_COUNT, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        // This only begins the connection. It is established while the host is serviced, so
        // WaitConnected() has to follow before anything is sent.
        m_peer = enet_host_connect(m_host, &address, CHANNEL_COUNT, 0);
    }
    ~RawPeer() { enet_host_destroy(m_host); }

    // Services until connected; false when it could not connect.
    bool WaitConnected()
    {
        return Wait([&] { return m_connected; });
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        // The packet takes its own copy of the bytes, so the vector may be a temporary. The flush
        // sends it right away instead of at the next servicing.
        enet_peer_send(m_peer, CHANNEL_RELIABLE,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(m_host);
    }
    // Uses the real encoding, so such a message is well formed and only its timing or number can
    // be wrong.
    void Send(const ClientMessage& message) { Send(Encode(message)); }
    // Keeps the transport alive (acknowledgements) but says nothing itself.
    void Service()
    {
        // A timeout of 0 handles what is already there and never blocks. The loop ends at the
        // disconnect, so nothing later can overwrite the cause.
        ENetEvent event;
        while (!m_disconnected && enet_host_service(m_host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                m_connected = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            {
                m_disconnected = true;
                // The server sends its reason as the number that ENet delivers with the
                // disconnect.
                m_cause = static_cast<DisconnectCause>(event.data);
            }
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                // The receiver owns the packet and must destroy it, so the bytes are copied out
                // first.
                m_received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }
    bool Wait(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        // The list of clients is empty because this peer is no TestClient. It is serviced inside
        // the condition, before done is asked, so done sees the latest state.
        return PumpUntil(
            {},
            [&]
            {
                Service();
                return done();
            },
            timeoutMs);
    }
    [[nodiscard]] bool Disconnected() const noexcept { return m_disconnected; }
    [[nodiscard]] DisconnectCause Cause() const noexcept { return m_cause; }

private:
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
    bool m_connected = false;
    bool m_disconnected = false;
    DisconnectCause m_cause = DisconnectCause::None;
    std::vector<std::vector<uint8_t>> m_received;
};

class RealtimeServerTest : public ::testing::Test
{
protected:
    // Has to come first in a test, since both kinds of peers need the server's port. The server is
    // made here and not with the fixture because its options differ from test to test.
    void Start(std::vector<std::string> options = {})
    {
        m_server = std::make_unique<Testing::RealtimeServerProcess>(std::move(options));
        ASSERT_TRUE(m_server->Start());
    }
    void Connect(TestClient& c)
    {
        ASSERT_TRUE(c.client.Connect(TestClient::Local(m_server->Port())));
        ASSERT_TRUE(PumpUntil({&c.client}, [&] { return c.client.IsConnected(); }));
    }
    // A welcomed client still answers pings: the server kept serving it.
    void ExpectStillServed(TestClient& c)
    {
        // Old events are cleared so that only a new one counts. Target::All includes the sender,
        // so a client alone in its room gets its own event back, which proves the whole way to the
        // server and back.
        c.heard.events.clear();
        ASSERT_TRUE(c.client.RaiseEvent(5, Value("alive"), Target::All));
        EXPECT_TRUE(PumpUntil({&c.client}, [&] { return !c.heard.events.empty(); }))
            << "the good client was dropped";
    }

    std::unique_ptr<Testing::RealtimeServerProcess> m_server;
};

TEST_F(RealtimeServerTest, BadPeersAreDroppedAndTheOthersServedOn)
{
    Start({"--rate", "50", "--burst", "100"});
    TestClient good;
    Connect(good);
    ASSERT_TRUE(good.client.JoinRandomOrCreate(RandomJoin()));
    ASSERT_TRUE(PumpUntil({&good.client}, [&] { return good.client.InRoom(); }));

    // A proper handshake for the rows that must get past it, so that it is what follows that gets
    // the peer dropped.
    const ToServer::Authenticate hello{"", "5.0", "BAD", "", ""};
    struct Case
    {
        const char* what;
        std::function<void(RawPeer&)> misbehave;
        DisconnectCause cause;
    };
    // The size row is 100 bytes over the limit. The flooding row sends 401 messages back to back
    // against a burst of 100, far more than the good client ever sends.
    const std::vector<Case> cases{
        {"malformed packet",
         [&](RawPeer& p) {
             p.Send(std::vector<uint8_t>{3, 0xFF, 0xFF, 0xFF});
         },
         DisconnectCause::ProtocolError},
        {"oversized packet", [&](RawPeer& p) { p.Send(std::vector<uint8_t>(MAX_PACKET_BYTES + 100, 2)); },
         DisconnectCause::ProtocolError},
        {"a message before the handshake", [&](RawPeer& p) { p.Send(ToServer::Ping{1}); },
         DisconnectCause::ProtocolError},
        {"a second handshake",
         [&](RawPeer& p)
         {
             p.Send(hello);
             p.Send(hello);
         },
         DisconnectCause::ProtocolError},
        {"flooding",
         [&](RawPeer& p)
         {
             p.Send(hello);
             for (int i = 0; i < 400; ++i)
                 p.Send(ToServer::SetNickname{"FLOOD"});
         },
         DisconnectCause::Flooding},
    };
    for (const Case& c : cases)
    {
        // A dropped connection is over, so each row starts with a new peer on the same server.
        RawPeer bad(m_server->Port());
        ASSERT_TRUE(bad.WaitConnected()) << c.what;
        c.misbehave(bad);
        // The good client is serviced during the wait as well; otherwise it would fall silent
        // itself while the bad peer is being dropped.
        ASSERT_TRUE(bad.Wait(
            [&]
            {
                good.client.Service();
                return bad.Disconnected();
            }))
            << c.what;
        EXPECT_EQ(bad.Cause(), c.cause) << c.what;
        ExpectStillServed(good);
        EXPECT_TRUE(good.client.InRoom()) << c.what;
    }
}

TEST_F(RealtimeServerTest, SilentPeersAreDroppedAfterTheIdleTimeout)
{
    Start({"--idle-timeout", "300"});
    RawPeer silent(m_server->Port());
    ASSERT_TRUE(silent.WaitConnected());
    silent.Send(ToServer::Authenticate{"", "5.0", "QUIET", "", ""});
    // It keeps its transport alive, but sends no message of its own.
    ASSERT_TRUE(silent.Wait([&] { return silent.Disconnected(); }, 5000));
    // The peer was serviced throughout, so its transport kept answering. The cause therefore has
    // to be the missing messages and not a lost connection.
    EXPECT_EQ(silent.Cause(), DisconnectCause::Silent);

    // A client that pings is not silent, however long it stays.
    TestClient talker;
    Connect(talker);
    // This is more than twice the idle timeout, so a client the server took for silent would be
    // gone by the end.
    PumpFor({&talker.client}, 700);
    EXPECT_TRUE(talker.client.IsConnected());
    EXPECT_TRUE(talker.heard.disconnects.empty());
}

TEST_F(RealtimeServerTest, AClientThatStopsAnsweringLeavesItsRoom)
{
    Start({"--idle-timeout", "500"});
    TestClient a;
    TestClient b;
    Connect(a);
    Connect(b);
    // The first to ask finds no room and creates one, which makes a its master. The same request
    // from b then leads into that room.
    ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.InRoom(); }));
    ASSERT_TRUE(b.client.JoinRandomOrCreate(RandomJoin()));
    // The last time b is serviced; the next wait pumps only a, and that is what makes b fall
    // silent.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.client.InRoom(); }));
    // b's process hangs: it no longer services its connection at all.
    ASSERT_TRUE(PumpUntil(
        {&a.client}, [&] { return !a.heard.leftPlayers.empty(); }, 5000));
    // The room shrinks to a alone instead of keeping a seat for b, and a remains its master.
    EXPECT_EQ(a.client.CurrentRoom()->players.size(), 1u);
    EXPECT_TRUE(a.client.IsMasterClient());
}

// Everyone asks at once; the server hands out seats one request at a time, so every room
// ends with exactly two players and nobody is left alone in a room of their own.
TEST_F(RealtimeServerTest, SimultaneousJoinsFillRoomsOfTwoExactly)
{
    Start();
    constexpr int PLAYERS = 20;
    std::vector<std::unique_ptr<TestClient>> players;
    // All twenty connections are begun before any is serviced, so the handshakes overlap.
    for (int i = 0; i < PLAYERS; ++i)
    {
        players.push_back(std::make_unique<TestClient>("P" + std::to_string(i)));
        ASSERT_TRUE(players.back()->client.Connect(TestClient::Local(m_server->Port())));
    }
    // Each pass services every player, so none falls behind while the others are waited for.
    const auto serviceAll = [&]
    {
        for (auto& p : players)
            p->client.Service();
    };
    ASSERT_TRUE(PumpUntil({},
                          [&]
                          {
                              serviceAll();
                              return std::all_of(players.begin(), players.end(),
                                                 [](auto& p) { return p->client.IsConnected(); });
                          }));
    // The requests are all made before the next servicing, so they compete for the same seats.
    for (auto& p : players)
        ASSERT_TRUE(p->client.JoinRandomOrCreate(RandomJoin()));
    // Being in a room is not enough: the first player of a pair is in one before the second
    // arrives. The wait is for both to be seen.
    ASSERT_TRUE(PumpUntil({},
                          [&]
                          {
                              serviceAll();
                              return std::all_of(players.begin(), players.end(),
                                                 [](auto& p) {
                                                     return p->client.InRoom() &&
                                                            p->client.CurrentRoom()->players.size() == 2;
                                                 });
                          }));
    // Counting by room name checks the players' views against each other: 20 players must give 10
    // rooms with 2 each.
    std::map<std::string, int> seats;
    for (auto& p : players)
        ++seats[p->client.CurrentRoom()->name];
    EXPECT_EQ(seats.size(), static_cast<size_t>(PLAYERS / 2));
    for (const auto& [room, count] : seats)
        EXPECT_EQ(count, 2) << room;
}

TEST_F(RealtimeServerTest, OnlyClientsOfTheSameVersionAndApplicationMeet)
{
    Start({"--app-id", "naval"});
    TestClient wrongApp;
    ASSERT_TRUE(wrongApp.client.Connect(TestClient::Local(m_server->Port())));
    // The attempt to connect still succeeds, because the server refuses only afterwards. The
    // refusal shows up as a disconnect, so that is what is waited for.
    ASSERT_TRUE(PumpUntil({&wrongApp.client}, [&] { return !wrongApp.heard.disconnects.empty(); }));
    EXPECT_EQ(wrongApp.heard.disconnects[0], DisconnectCause::Refused);

    ClientSettings settings = TestClient::Local(m_server->Port());
    settings.appId = "naval";
    TestClient v5;
    TestClient v4;
    // The version is set before connecting; v5 keeps the one a test client starts with.
    v4.client.SetGameVersion("4.0");
    // They join one after the other, so v5 already sits in a room with a free seat when v4 asks.
    // Without the separation by version v4 would be given that seat.
    for (TestClient* c : {&v5, &v4})
    {
        ASSERT_TRUE(c->client.Connect(settings));
        ASSERT_TRUE(PumpUntil({&c->client}, [&] { return c->client.IsConnected(); }));
        ASSERT_TRUE(c->client.JoinRandomOrCreate(RandomJoin()));
        ASSERT_TRUE(PumpUntil({&c->client}, [&] { return c->client.InRoom(); }));
    }
    EXPECT_NE(v5.client.CurrentRoom()->name, v4.client.CurrentRoom()->name);
}

TEST_F(RealtimeServerTest, StoppingReportsItsTotals)
{
    Start();
    TestClient a;
    Connect(a);
    // The client is still connected when the server stops, so the total has to include connections
    // that have not ended.
    const std::string totals = m_server->Stop();
    EXPECT_NE(totals.find("1 connections"), std::string::npos) << totals;
}

} // namespace

/*
 * Drives the realtime client through connecting, rooms, properties, remote calls, ownership,
 * events and lost connections, mostly against a real server process started for each test. Clients
 * make progress only while they are pumped, so a test sends a request, pumps until a condition on
 * the client's state or its recorded callbacks holds, and then checks the rest. Where something
 * must not happen, a later marker on the same ordered channel or a fixed span of pumping gives it
 * time to show. Faults the real server would not produce come from a small ENet host that replies
 * with chosen bytes.
 */
#include "External/Realtime/RealtimeClient.h"

#include "External/Realtime/Enet.h"
#include "External/Realtime/Wire.h"
#include "tests/Support/RealtimeServerProcess.h"
#include "tests/Support/RealtimeTestClient.h"

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using namespace Realtime;
using Testing::PumpFor;
using Testing::PumpUntil;
using Testing::RandomJoin;
using Testing::TestClient;

class RealtimeClientTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // server.
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }

    // Returns void because the fatal ASSERT macros can only be used in such functions. An empty
    // region leaves the choice to the server.
    void Connect(TestClient& c, std::string region = {})
    {
        ClientSettings settings = TestClient::Local(m_server.Port());
        settings.region = std::move(region);
        // True only means that the attempt has begun; whether the server takes the client is known
        // after pumping.
        ASSERT_TRUE(c.client.Connect(settings));
        ASSERT_TRUE(PumpUntil({&c.client}, [&] { return c.client.IsConnected(); }));
    }

    // Two clients in one room: `a` created it (the master), `b` joined.
    void MeetInOneRoom(TestClient& a, TestClient& b)
    {
        Connect(a);
        Connect(b);
        ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin()));
        // The second client must not ask before this room exists, or it could become the creator
        // and the roles of `a` and `b` would no longer be certain.
        ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.InRoom(); }));
        // The first argument of RandomJoin is the lobby filter, the second the C0 value for a room
        // that has to be created. Offering a different id here shows later whether the client
        // joined or created.
        ASSERT_TRUE(b.client.JoinRandomOrCreate(RandomJoin({}, "other-id")));
        // Waits for both ends: `b` is inside and `a` has been told about it, so a test may use
        // either player list straight away.
        ASSERT_TRUE(PumpUntil({&a.client, &b.client},
                              [&] { return b.client.InRoom() && a.heard.entered.size() == 1; }));
    }

    Testing::RealtimeServerProcess m_server;
};

TEST_F(RealtimeClientTest, ConnectsAndLearnsTheRegion)
{
    struct Case
    {
        std::string asked;
        std::string served;
    };
    // Asking for no region yields "eu", the server's own choice, while a named region is kept.
    for (const Case& c : {Case{"", "eu"}, Case{"us", "us"}})
    {
        TestClient player;
        Connect(player, c.asked);
        EXPECT_EQ(player.client.Region(), c.served) << "asked for \"" << c.asked << "\"";
        EXPECT_EQ(player.heard.connected, 1);
        EXPECT_FALSE(player.client.LocalPlayer().userId.empty());
        // Measured, not the transport's starting guess of half a second.
        ASSERT_TRUE(PumpUntil({&player.client}, [&] { return player.client.HasServerTime(); }));
        EXPECT_LT(player.client.RoundTripTime(), 100);
    }
}

TEST_F(RealtimeClientTest, AnUnknownRegionIsRefusedWithItsCause)
{
    TestClient player;
    ClientSettings settings = TestClient::Local(m_server.Port());
    settings.region = "mars";
    // The refusal is not visible here: the attempt starts normally and the answer comes back as a
    // disconnect with a cause.
    ASSERT_TRUE(player.client.Connect(settings));
    ASSERT_TRUE(PumpUntil({&player.client}, [&] { return !player.heard.disconnects.empty(); }));
    EXPECT_EQ(player.heard.disconnects.front(), DisconnectCause::Refused);
    EXPECT_EQ(player.heard.connected, 0);
}

TEST_F(RealtimeClientTest, TwoPlayersMeetInOneRoomOfTwo)
{
    TestClient a("AARON");
    TestClient b("HEDGEHOG");
    MeetInOneRoom(a, b);
    const Room* roomA = a.client.CurrentRoom();
    const Room* roomB = b.client.CurrentRoom();
    // Fatal, since the room pointers are dereferenced below and CurrentRoom gives null outside a
    // room.
    ASSERT_TRUE(roomA && roomB);
    EXPECT_EQ(roomA->name, roomB->name);
    EXPECT_EQ(roomA->maxPlayers, 2);
    // The joiner keeps the creator's identifier, not its own.
    EXPECT_EQ(*roomB->properties.Find("C0"), Value("room-id"));
    EXPECT_TRUE(a.client.IsMasterClient());
    EXPECT_FALSE(b.client.IsMasterClient());
    ASSERT_EQ(roomB->players.size(), 2u);
    EXPECT_EQ(roomB->players[0].nickname, "AARON");
    EXPECT_EQ(roomB->players[1].nickname, "HEDGEHOG");
    EXPECT_EQ(roomB->players[0].userId, a.client.LocalPlayer().userId); // user ids are published
    EXPECT_EQ(a.heard.entered.at(0).nickname, "HEDGEHOG");

    // A third player finds no seat and makes a room of its own.
    TestClient c("STARFOX");
    Connect(c);
    ASSERT_TRUE(c.client.JoinRandomOrCreate(RandomJoin({}, "third")));
    // The first two clients are pumped as well, so their room stays alive and full while the third
    // looks for a seat.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client, &c.client}, [&] { return c.client.InRoom(); }));
    EXPECT_NE(c.client.CurrentRoom()->name, roomA->name);
    EXPECT_EQ(c.client.CurrentRoom()->players.size(), 1u);
}

TEST_F(RealtimeClientTest, TheLobbyFilterKeepsBannedRoomsOut)
{
    TestClient a;
    TestClient b;
    Connect(a);
    Connect(b);
    ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin({}, "banned")));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.InRoom(); }));
    // The waiting room has C0 = 'banned', which fails the second condition; with no other room to
    // join, the server creates one that carries "fresh".
    ASSERT_TRUE(b.client.JoinRandomOrCreate(RandomJoin("C0 != 'old' AND C0 != 'banned'", "fresh")));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.client.InRoom(); }));
    EXPECT_NE(b.client.CurrentRoom()->name, a.client.CurrentRoom()->name);
    EXPECT_EQ(*b.client.CurrentRoom()->properties.Find("C0"), Value("fresh"));

    // A filter that is not of the subset is refused, and the client stays on the master.
    TestClient c;
    Connect(c);
    ASSERT_TRUE(c.client.JoinRandomOrCreate(RandomJoin("C0 = 'x'; DROP TABLE rooms")));
    ASSERT_TRUE(PumpUntil({&c.client}, [&] { return !c.heard.joinFailures.empty(); }));
    // A refused join costs only the request: the connection stays up and the client could ask
    // again.
    EXPECT_EQ(c.client.State(), ClientState::OnMaster);
}

TEST_F(RealtimeClientTest, LeavingGoesBackToTheMasterAndTheOtherSeesIt)
{
    TestClient a;
    TestClient b;
    MeetInOneRoom(a, b);
    ASSERT_TRUE(a.client.LeaveRoom(true));
    // Two things have to arrive, in either order: the return of `a` to the master server and the
    // notice of the departure to `b`.
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client},
                  [&] { return a.client.State() == ClientState::OnMaster && !b.heard.leftPlayers.empty(); }));
    EXPECT_EQ(a.heard.left, 1);
    // The count is 2 because Connect already brought the first callback; returning from a room
    // raises it once more.
    EXPECT_EQ(a.heard.connected, 2);        // back on the master server
    EXPECT_TRUE(b.client.IsMasterClient()); // the seat of master passed on
    EXPECT_EQ(b.client.CurrentRoom()->players.size(), 1u);
}

TEST_F(RealtimeClientTest, RoomPropertiesChangeOnlyWhenTheExpectedValuesHold)
{
    TestClient a;
    TestClient b;
    MeetInOneRoom(a, b);
    // An empty second table sets no condition, so this write goes through whatever the room holds.
    ASSERT_TRUE(a.client.SetRoomProperties(Table{{"game_start_timestamp", 1000}}, Table{}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.heard.propertyChanges.size() == 1; }));
    EXPECT_EQ(*b.client.CurrentRoom()->properties.Find("game_start_timestamp"), Value(1000));

    // Both try to move the timestamp on from 1000: only the first request finds it there.
    ASSERT_TRUE(a.client.SetRoomProperties(Table{{"game_start_timestamp", 2000}},
                                           Table{{"game_start_timestamp", 1000}}));
    // Pumping until the change has reached `b` fixes the order. The room then holds 2000, so the
    // next request, which expects 1000, has to be refused and 2000 stays.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.heard.propertyChanges.size() == 2; }));
    ASSERT_TRUE(b.client.SetRoomProperties(Table{{"game_start_timestamp", 3000}},
                                           Table{{"game_start_timestamp", 1000}}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return !b.heard.propertyRefusals.empty(); }));
    EXPECT_EQ(*a.client.CurrentRoom()->properties.Find("game_start_timestamp"), Value(2000));

    // A null value deletes the property.
    ASSERT_TRUE(b.client.SetRoomProperties(Table{{"game_start_timestamp", nullptr}}, Table{}));
    // Three changes are 1000, 2000 and the deletion; the refused write to 3000 is not counted
    // among them.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return a.heard.propertyChanges.size() == 3; }));
    EXPECT_FALSE(a.client.CurrentRoom()->properties.Contains("game_start_timestamp"));
}

TEST_F(RealtimeClientTest, RemoteCallsReachTheirTargets)
{
    TestClient a;
    TestClient b;
    MeetInOneRoom(a, b);
    const int32_t view = a.client.AllocateViewId();
    ASSERT_TRUE(a.client.SendInstantiate({view, "Ships/Boat", {1, 0, 2}, {}, 0, Value(Array{7})}));
    // The object must be known to `b` before the calls on its view id begin.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.heard.instantiated.size() == 1; }));
    EXPECT_EQ(b.heard.instantiated[0].owner, a.client.LocalPlayer().actor);
    EXPECT_EQ(b.heard.instantiated[0].data, Value(Array{7}));

    // Which side hears a call sent by `b` (not the master); the sender runs its own copy
    // itself, so only the via-server targets come back to it.
    struct Case
    {
        Target target;
        bool masterHears;
        bool senderHears;
    };
    const Case cases[] = {
        {Target::All, true, false},
        {Target::Others, true, false},
        {Target::MasterClient, true, false},
        {Target::AllViaServer, true, true},
        {Target::AllBufferedViaServer, true, true},
    };
    for (const Case& c : cases)
    {
        // Both records start empty for each target, so the counts below belong to one case alone.
        a.heard.calls.clear();
        b.heard.calls.clear();
        // The target's number travels as an argument, which ties the received call to the case
        // that sent it.
        ASSERT_TRUE(b.client.SendRemoteCall(view, "Fire", c.target, Array{static_cast<int>(c.target), "x"}));
        // A marker call to the master after it: once the marker is there, the first call has
        // had its chance to arrive everywhere (one ordered channel).
        ASSERT_TRUE(b.client.SendRemoteCall(view, "Marker", Target::AllViaServer, Array{}));
        // The marker uses a via-server target, so it comes back to its sender too and can end the
        // wait on both sides. Being last in both records, it shows that whatever came before it
        // has been handled.
        ASSERT_TRUE(PumpUntil({&a.client, &b.client},
                              [&]
                              {
                                  return !a.heard.calls.empty() && a.heard.calls.back().method == "Marker" &&
                                         !b.heard.calls.empty() && b.heard.calls.back().method == "Marker";
                              }));
        const auto heardFire = [](const Testing::RecordingListener& l)
        {
            return std::count_if(l.calls.begin(), l.calls.end(),
                                 [](const auto& call) { return call.method == "Fire"; });
        };
        // For Others the counts are 1 at the master and 0 at the sender; for AllViaServer they are
        // 1 and 1.
        EXPECT_EQ(heardFire(a.heard), c.masterHears ? 1 : 0) << "target " << static_cast<int>(c.target);
        EXPECT_EQ(heardFire(b.heard), c.senderHears ? 1 : 0) << "target " << static_cast<int>(c.target);
        // The master hears the call in all five cases, and on the ordered channel it comes before
        // the marker, so it is the first entry.
        EXPECT_EQ(a.heard.calls.front().arguments, (Array{static_cast<int>(c.target), "x"}));
        EXPECT_EQ(a.heard.calls.front().sender, b.client.LocalPlayer().actor);
    }
}

TEST_F(RealtimeClientTest, ALateJoinerGetsTheRoomsObjectsAndBufferedCalls)
{
    TestClient a;
    Connect(a);
    ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.InRoom(); }));
    const int32_t kept = a.client.AllocateViewId();
    const int32_t gone = a.client.AllocateViewId();
    // Two objects are created and one is destroyed again, to compare what the server keeps for
    // later players in each case.
    ASSERT_TRUE(a.client.SendInstantiate({kept, "Kept", {}, {}, 0, Value()}));
    ASSERT_TRUE(a.client.SendInstantiate({gone, "Gone", {}, {}, 0, Value()}));
    ASSERT_TRUE(a.client.SendRemoteCall(kept, "Buffered", Target::AllBuffered, Array{1}));
    ASSERT_TRUE(a.client.SendRemoteCall(kept, "NotBuffered", Target::All, Array{2}));
    // Buffered on an object that is destroyed next: the call has to vanish together with its
    // object, or the late joiner would get a call for a view it never saw.
    ASSERT_TRUE(a.client.SendRemoteCall(gone, "BufferedOnGone", Target::OthersBuffered, Array{3}));
    ASSERT_TRUE(a.client.SendDestroy(gone));
    // An id outside the sender's own range is not taken.
    ASSERT_TRUE(
        a.client.SendInstantiate({9 * RealtimeClient::VIEWS_PER_ACTOR + 1, "Forged", {}, {}, 0, Value()}));
    // Gives the server time to work through the requests before the second player joins, so the
    // joiner meets the final state of the room.
    PumpFor({&a.client}, 100);

    TestClient b;
    Connect(b);
    ASSERT_TRUE(b.client.JoinRandomOrCreate(RandomJoin()));
    // Waiting for the first call is enough to know that the replay has begun, though not that it
    // is complete.
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return b.client.InRoom() && !b.heard.calls.empty(); }));
    // More pumping lets surplus objects or calls arrive, which the exact counts of 1 below would
    // then reveal.
    PumpFor({&a.client, &b.client}, 100);
    ASSERT_EQ(b.heard.instantiated.size(), 1u);
    EXPECT_EQ(b.heard.instantiated[0].templateName, "Kept");
    ASSERT_EQ(b.heard.calls.size(), 1u);
    EXPECT_EQ(b.heard.calls[0].method, "Buffered");
}

TEST_F(RealtimeClientTest, OwnershipPassesOnlyFromTheOwnerOrTheMaster)
{
    TestClient a;
    TestClient b;
    MeetInOneRoom(a, b);
    const int32_t actorA = a.client.LocalPlayer().actor;
    const int32_t actorB = b.client.LocalPlayer().actor;
    // The object is created by the player who is not the master, so owning it and being master
    // start out with different clients.
    const int32_t view = b.client.AllocateViewId();
    ASSERT_TRUE(b.client.SendInstantiate({view, "Boat", {}, {}, 0, Value()}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return a.heard.instantiated.size() == 1; }));

    ASSERT_TRUE(b.client.SendTransferOwnership(view, actorA)); // the owner hands it on
    // Both sides must hear of the change before the next request, so that `b` has certainly lost
    // the object when it asks for it back.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client},
                          [&] { return a.heard.owners.size() == 1 && b.heard.owners.size() == 1; }));
    EXPECT_EQ(a.heard.owners[0], std::make_pair(view, actorA));

    ASSERT_TRUE(b.client.SendTransferOwnership(view, actorB)); // no longer the owner, not master
    // An event after it on the same ordered channel: once it is there, the refusal has had
    // its chance to show.
    ASSERT_TRUE(b.client.RaiseEvent(9, Value(), Target::All));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.heard.events.size() == 1; }));
    // Still only the first transfer: the refused request raised no owner callback.
    EXPECT_EQ(b.heard.owners.size(), 1u);

    ASSERT_TRUE(a.client.SendTransferOwnership(view, actorB)); // the owner (and master) gives it back
    // The second entry at `b` is this return, as the attempt in between left no trace in the list.
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.heard.owners.size() == 2; }));
    EXPECT_EQ(b.heard.owners[1], std::make_pair(view, actorB));
}

TEST_F(RealtimeClientTest, EventsReachTheirTargets)
{
    TestClient a;
    TestClient b;
    MeetInOneRoom(a, b);
    ASSERT_TRUE(b.client.RaiseEvent(1, Value("character"), Target::Others));
    // Unlike a remote call, an event to All also comes back to its sender. That makes two events
    // for `a` and one for `b`.
    ASSERT_TRUE(b.client.RaiseEvent(2, Value("weapon"), Target::All));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client},
                          [&] { return a.heard.events.size() == 2 && b.heard.events.size() == 1; }));
    EXPECT_EQ(a.heard.events[0], std::make_pair(uint8_t{1}, Value("character")));
    EXPECT_EQ(b.heard.events[0], std::make_pair(uint8_t{2}, Value("weapon")));
}

TEST_F(RealtimeClientTest, KillingTheServerEndsTheConnectionWithATimeout)
{
    TestClient a;
    Connect(a);
    ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.InRoom(); }));
    // The process ends without a goodbye, so the client can notice only by the missing answers;
    // that is why the wait below allows ten seconds.
    m_server.Kill();
    ASSERT_TRUE(PumpUntil(
        {&a.client}, [&] { return !a.heard.disconnects.empty(); }, 10000));
    EXPECT_EQ(a.heard.disconnects[0], DisconnectCause::Timeout);
    // Losing the connection inside a room also reports leaving it, so a listener sees the room end
    // as well as the connection.
    EXPECT_EQ(a.heard.left, 1);
    EXPECT_FALSE(a.client.IsConnected());
    EXPECT_EQ(a.client.CurrentRoom(), nullptr);
}

TEST_F(RealtimeClientTest, AStoppedServerSaysSo)
{
    TestClient a;
    Connect(a);
    // Unlike Kill, this lets the server close its connections, and the client learns the cause
    // from the server instead of from silence.
    m_server.Stop();
    ASSERT_TRUE(PumpUntil(
        {&a.client}, [&] { return !a.heard.disconnects.empty(); }, 10000));
    EXPECT_EQ(a.heard.disconnects[0], DisconnectCause::ServerRequest);
}

// A forked copy of the game (one match of a balance run) lets go of the connection; the
// parent's stays up and keeps getting its answers while the copy services what it has left.
TEST_F(RealtimeClientTest, AForkedCopyThatAbandonsTheTransportLeavesTheParentsConnectionAlone)
{
    TestClient a;
    Connect(a);
    // The child starts with a copy of the client's state and shares its open socket, so anything
    // the child sent would reach the server as coming from the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child uses no assertions and leaves through _exit, which skips destructors and exit
    // handlers inherited from the parent. Its exit code is the only way its findings get back: 0
    // means nothing was heard.
    if (child == 0)
    {
        // Has to leave the client disconnected without calling the listener, since the copy was
        // never disconnected by the server.
        a.client.AbandonTransport();
        const bool quiet = a.client.State() == ClientState::Disconnected && a.heard.disconnects.empty();
        // Half a second of servicing overlaps with the parent's join below, so a copy that still
        // touched the connection would disturb it or record a callback.
        PumpFor({&a.client}, 500);
        ::_exit(quiet && a.heard.disconnects.empty() && a.heard.connected == 1 ? 0 : 1);
    }
    ASSERT_TRUE(a.client.JoinRandomOrCreate(RandomJoin()));
    // The result is stored and checked only after waitpid, so the child is collected even when the
    // join fails.
    const bool joined = PumpUntil({&a.client}, [&] { return a.client.InRoom(); });
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(joined);
    // WIFEXITED comes first because the exit code means something only after a normal exit, not
    // after a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy heard or said something";
    // The child has ended by now; this span shows that its end does not bring the parent's
    // connection down either.
    PumpFor({&a.client}, 200);
    EXPECT_TRUE(a.client.IsConnected());
    EXPECT_TRUE(a.heard.disconnects.empty());
}

TEST(RealtimeClientFaultTest, NoServerEndsInUnreachable)
{
    // A port nobody listens on: bind a UDP socket to learn a free one, then close it.
    ENetAddress address{};
    // The port stays 0 from the initialisation, which asks the system to pick a free one.
    enet_address_set_host_ip(&address, "127.0.0.1");
    // ENet must be initialised before a host is created.
    EnsureEnet();
    ENetHost* probe = enet_host_create(&address, 1, 1, 0, 0);
    ASSERT_NE(probe, nullptr);
    ENetAddress bound{};
    // The chosen port is read back from the socket, because the address passed in still says 0.
    enet_socket_get_address(probe->socket, &bound);
    enet_host_destroy(probe);

    TestClient a;
    ASSERT_TRUE(a.client.Connect(TestClient::Local(bound.port)));
    // An attempt already under way is not replaced or queued; the second call just returns false.
    EXPECT_FALSE(a.client.Connect(TestClient::Local(bound.port))) << "a second connect while connecting";
    ASSERT_TRUE(PumpUntil(
        {&a.client}, [&] { return !a.heard.disconnects.empty(); }, 10000));
    EXPECT_EQ(a.heard.disconnects[0], DisconnectCause::ServerUnreachable);
    // The client has to be back in this state before the final Connect, which is refused during a
    // running attempt.
    EXPECT_EQ(a.client.State(), ClientState::Disconnected);
    // And it may try again.
    EXPECT_TRUE(a.client.Connect(TestClient::Local(bound.port)));
}

// A server of the test's own that answers with whatever the case says.
class RogueServer
{
public:
    RogueServer()
    {
        EnsureEnet();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        m_host = enet_host_create(&address, 4, CHANNEL_COUNT, 0, 0);
        // ENet does not send a packet above the host's maximumPacketSize, so the oversized reply
        // has to fit within this limit to leave the host at all.
        m_host->maximumPacketSize = MAX_TRANSPORT_PACKET_BYTES;
        ENetAddress bound{};
        enet_socket_get_address(m_host->socket, &bound);
        m_port = bound.port;
    }
    // Frees the host with its peers and closes the socket; the clients are not told.
    ~RogueServer() { enet_host_destroy(m_host); }
    [[nodiscard]] uint16_t Port() const noexcept { return m_port; }

    // Serves once; answers each received packet with `reply` (when not empty).
    void Service(const std::vector<uint8_t>& reply)
    {
        ENetEvent event;
        // A timeout of 0 makes the call return at once. It runs on the same thread as the client,
        // inside the wait condition, and blocking here would hold up the client too.
        while (enet_host_service(m_host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                // A received packet belongs to the receiver and has to be destroyed, even though
                // its content is ignored.
                enet_packet_destroy(event.packet);
                if (!reply.empty())
                    enet_peer_send(event.peer, CHANNEL_RELIABLE,
                                   enet_packet_create(reply.data(), reply.size(), ENET_PACKET_FLAG_RELIABLE));
            }
        // Sends the queued replies now instead of at the next round of service.
        enet_host_flush(m_host);
    }

private:
    ENetHost* m_host = nullptr;
    uint16_t m_port = 0;
};

// In none of the cases does the client get a welcome, so each must end in a disconnect with the
// listed cause and without a connected callback.
TEST(RealtimeClientFaultTest, AServerThatSendsGarbageOrNothingIsLeft)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> reply;
        DisconnectCause cause;
    };
    const std::vector<Case> cases{
        {"malformed", {3, 0xFF, 0xFF}, DisconnectCause::ProtocolError},
        {"oversized", std::vector<uint8_t>(MAX_PACKET_BYTES + 10, 1), DisconnectCause::ProtocolError},
        {"never welcomes (slow)", {}, DisconnectCause::Timeout},
    };
    for (const Case& c : cases)
    {
        // A fresh server and client per case, so that no leftover packet or peer affects the next
        // one. The client is declared second and therefore destroyed first.
        RogueServer rogue;
        TestClient a;
        ASSERT_TRUE(a.client.Connect(TestClient::Local(rogue.Port())));
        const bool ended = PumpUntil(
            {&a.client},
            [&]
            {
                // The condition does double duty: each time it is checked it also lets the rogue
                // server receive and answer.
                rogue.Service(c.reply);
                return !a.heard.disconnects.empty();
            },
            10000);
        ASSERT_TRUE(ended) << c.what;
        EXPECT_EQ(a.heard.disconnects[0], c.cause) << c.what;
        EXPECT_EQ(a.heard.connected, 0) << c.what;
    }
}

TEST(RealtimeClientClockTest, TheServerClockWrapsAt32Bits)
{
    // The 64-bit clock starts 300 ms before the 32-bit wrap.
    const uint64_t start = (uint64_t{7} << 32) - 300;
    // The low 32 bits of the start value are 2^32 - 300, which read as a signed number is -300;
    // the clock reaches 0 after 300 ms.
    Testing::RealtimeServerProcess server({"--clock-start", std::to_string(start)});
    ASSERT_TRUE(server.Start());
    TestClient a;
    ASSERT_TRUE(a.client.Connect(TestClient::Local(server.Port())));
    // The reading below means something only once the client has server time, and it must be taken
    // within the first 300 ms to fall before the wrap.
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.client.HasServerTime(); }));
    const int32_t before = a.client.ServerTimestamp();
    EXPECT_LT(before, 0) << "just before the wrap the signed clock is negative";
    EXPECT_GT(before, -1000);
    // 500 ms is longer than the 300 ms left before the wrap, so even a reading of -300 would move
    // on to about 200.
    PumpFor({&a.client}, 500);
    const int32_t after = a.client.ServerTimestamp();
    EXPECT_GE(after, 0) << "past the wrap it starts again from 0";
    // Differences across the wrap still come out right in wrapped arithmetic.
    const int32_t elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before));
    // Unsigned subtraction wraps the same way as the clock: from -250 to 260 it computes 260 -
    // 4294967046, which modulo 2^32 is 510. The bounds leave room for small clock corrections and
    // a slow machine.
    EXPECT_GE(elapsed, 450);
    EXPECT_LT(elapsed, 2000);
}

} // namespace

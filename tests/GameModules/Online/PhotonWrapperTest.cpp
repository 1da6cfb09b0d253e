/*
 * Exercises PhotonWrapper in its two modes: offline, where it plays the room, the player list and
 * the remote calls locally, and online, where it passes them through the realtime client. The base
 * fixture registers the templates by path and holds an offline wrapper; the online fixture adds a
 * server process, a peer client and a second wrapper left online. Online cases change something on
 * one side, then pump frames with RunUntil until the other side shows it. The peer moves only when
 * it is handed to RunUntil, so a wait that depends on it must list it.
 */
#include "GameModules/Online/PhotonWrapper.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "GameModules/Online/PhotonViewWrapper.h"
#include "GameModules/Online/PhotonViewWrapperExtensions.h"
#include "tests/GameModules/Online/OnlineTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Game::PhotonViewWrapper;
using Game::PhotonWrapper;
using Realtime::Array;
using Realtime::Table;
using Realtime::Value;

// Records the creation callbacks it gets, and whether it was awake by then.
struct CreationListener final : Engine::Component, Realtime::IOnNetworkInstantiate
{
    // Kept as a list and not as a flag, so that a callback delivered twice shows up as a size of
    // 2.
    std::vector<Realtime::MessageInfo> heard;
    bool awake = false;
    bool awakeAtCallback = false;
    void Awake() override { awake = true; }
    void OnNetworkInstantiate(const Realtime::MessageInfo& info) override
    {
        heard.push_back(info);
        // Awake may run later than the callback if the order is broken, so the state is captured
        // at this moment.
        awakeAtCallback = awake;
    }
};

// Stands for a component that synchronises state; the offline tests check that it is switched off
// along with the views.
struct Streamer final : Realtime::NetworkSyncComponent
{
};

class PhotonWrapperTest : public Testing::OnlineWorldTest
{
protected:
    // Templates are registered in the constructor, so they exist before SetUp of the derived
    // fixture and before the test bodies create objects from them.
    PhotonWrapperTest()
    {
        Engine::Templates::Register("Test/Plain", [](Engine::GameObject&) {});
        Engine::Templates::Register("Test/Networked",
                                    [](Engine::GameObject& root)
                                    {
                                        root.AddComponent<Realtime::NetworkView>();
                                        root.AddComponent<Streamer>();
                                        auto& child =
                                            Engine::GameObject::Create("Turret", &root.GetTransform());
                                        child.AddComponent<Realtime::NetworkView>();
                                        // The inactive child makes sure that view setup does not
                                        // stop at active objects.
                                        child.SetActive(false);
                                    });
        Engine::Templates::Register("Test/WithCallbacks",
                                    [](Engine::GameObject& root)
                                    {
                                        root.AddComponent<Realtime::NetworkView>();
                                        root.AddComponent<CreationListener>();
                                        // Added twice so that a creation which notifies just the
                                        // first listener it finds would fail.
                                        root.AddComponent<CreationListener>();
                                    });
        m_wrapper.isOnline = false;
    }

    PhotonWrapper m_wrapper;
};

TEST_F(PhotonWrapperTest, OfflineRoomPropertiesKeepOnlyTextKeysAndNullDeletes)
{
    // The key 7 is not text, so one of the two entries is stored.
    m_wrapper.SetCustomRoomProperties(Table{{"game_start_timestamp", 100}, {7, "ignored"}});
    EXPECT_EQ(m_wrapper.GetCustomRoomProperties(), (Table{{"game_start_timestamp", 100}}));
    // The expected value 999 does not match the stored 100, yet the write lands. It also merges:
    // the start entry stays and the size becomes 2.
    m_wrapper.SetCustomRoomProperties(
        Table{{"game_finish_timestamp", 200}},
        Table{{"game_start_timestamp", 999}}); // expected values are ignored offline
    EXPECT_EQ(m_wrapper.GetCustomRoomProperties().Size(), 2u);
    // A null value removes its key, which leaves the finish entry alone in the table.
    m_wrapper.SetCustomRoomProperties(Table{{"game_start_timestamp", nullptr}});
    EXPECT_EQ(m_wrapper.GetCustomRoomProperties(), (Table{{"game_finish_timestamp", 200}}));
    // A table without any text key changes nothing.
    m_wrapper.SetCustomRoomProperties(Table{{1, nullptr}});
    EXPECT_EQ(m_wrapper.GetCustomRoomProperties(), (Table{{"game_finish_timestamp", 200}}));
}

TEST_F(PhotonWrapperTest, OfflineTheLocalPlayerIsAloneAndMaster)
{
    EXPECT_TRUE(m_wrapper.IsConnected());
    EXPECT_TRUE(m_wrapper.IsMasterClient());
    EXPECT_EQ(m_wrapper.CurrentRoomPlayerCount(), 1);
    EXPECT_TRUE(m_wrapper.PlayerListOthers().empty());
    ASSERT_EQ(m_wrapper.PlayerList().size(), 1u);
    EXPECT_TRUE(m_wrapper.PlayerList()[0].isLocal);
    EXPECT_EQ(m_wrapper.GetPing(), 0);
}

TEST_F(PhotonWrapperTest, OnlineWithoutARoomTheWrapperSaysSo)
{
    // A fresh wrapper is online by default, unlike m_wrapper, and this test never joins a room.
    PhotonWrapper online;
    EXPECT_FALSE(online.IsConnected());
    EXPECT_EQ(online.CurrentRoomPlayerCount(), 0);
    online.SetCustomRoomProperties(Table{{"x", 1}});
    EXPECT_TRUE(m_log.Contains("Can't set custom room properties because there's no room!"));
    EXPECT_TRUE(online.GetCustomRoomProperties().Empty());
    EXPECT_TRUE(m_log.Contains("Can't get custom room properties because there's no room!"));
    // Without a room the creation gives null, so online callers have to check the result before
    // using it.
    EXPECT_EQ(online.Instantiate("Test/Networked", {}, Engine::IdentityRotation), nullptr);
}

TEST_F(PhotonWrapperTest, TheClockBeforeAnyRoomIsLocalRealTime)
{
    const int32_t before = m_wrapper.ServerTimestampMs();
    RunSeconds(1.5);
    const int32_t after = m_wrapper.ServerTimestampMs();
    // 1.5 seconds of frames must add 1500 ms; one millisecond of slack covers the conversion to
    // whole numbers.
    EXPECT_NEAR(after - before, 1500, 1);
    // The absolute value is tied to the engine clock as well: at 2.5 s since startup the reading
    // is about 2500.
    EXPECT_NEAR(after, Engine::Time::RealtimeSinceStartupPrecise() * 1000.0, 1.0);
    // No room has supplied a server time yet, so there is no pairing to report.
    EXPECT_FALSE(m_wrapper.LastTimeSync());
}

TEST_F(PhotonWrapperTest, OfflineCreationSetsUpEveryViewAndSwitchesTheServiceOff)
{
    // The group 4 and the data array given here must arrive at both views, the root's and the
    // turret's.
    Engine::GameObject* ship = m_wrapper.Instantiate("Test/Networked", {1, 2, 3}, Engine::IdentityRotation, 4,
                                                     Value(Array{"deck", 3}));
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(ship->IsActiveSelf());
    EXPECT_EQ(ship->GetTransform().Position(), Engine::Vector3(1, 2, 3));
    std::vector<Realtime::NetworkView*> views;
    ship->GetComponentsInChildren(views, true);
    ASSERT_EQ(views.size(), 2u); // the inactive turret's too
    for (Realtime::NetworkView* view : views)
    {
        EXPECT_EQ(view->group, 4);
        // Offline there is no service to feed the views, so they are disabled while the wrapper
        // beside them answers in their place.
        EXPECT_FALSE(view->IsEnabled());
        auto* wrapper = view->GetGameObject().GetComponent<PhotonViewWrapper>();
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->photonWrapper(), &m_wrapper);
        EXPECT_FALSE(wrapper->isOnline());
        EXPECT_TRUE(wrapper->IsMine());
        EXPECT_EQ(wrapper->InstantiationData(), Value(Array{"deck", 3}));
    }
    EXPECT_FALSE(ship->GetComponent<Streamer>()->IsEnabled());
}

TEST_F(PhotonWrapperTest, ATemplateWithoutAViewIsReportedAndStaysInactive)
{
    Engine::GameObject* plain = m_wrapper.Instantiate("Test/Plain", {}, Engine::IdentityRotation);
    // A missing view does not give null: the caller gets the object back, but inactive and with an
    // error text in the log.
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsActiveSelf());
    EXPECT_TRUE(m_log.Contains("\"Test/Plain\" has no network view component"));
}

TEST_F(PhotonWrapperTest, CreationCallbacksRunAwakeInOrderAndTheirAbsenceIsRemembered)
{
    Engine::GameObject* made = m_wrapper.Instantiate("Test/WithCallbacks", {}, Engine::IdentityRotation);
    ASSERT_NE(made, nullptr);
    std::vector<CreationListener*> listeners;
    made->GetComponents(listeners);
    ASSERT_EQ(listeners.size(), 2u);
    for (CreationListener* listener : listeners)
    {
        ASSERT_EQ(listener->heard.size(), 1u);
        EXPECT_TRUE(listener->awakeAtCallback);
        EXPECT_TRUE(listener->heard[0].sender.isLocal);
        // Compares identity: the info has to carry the view of the new object itself.
        EXPECT_TRUE(listener->heard[0].view.Is(made->GetComponent<Realtime::NetworkView>()));
    }
    // This template has listeners, so it must not be marked as one to skip; otherwise later
    // creations would lose their callbacks.
    EXPECT_FALSE(m_wrapper.KnowsTemplateHasNoCallbacks("Test/WithCallbacks"));

    // One creation is enough for the wrapper to learn that no component of this template listens.
    ASSERT_NE(m_wrapper.Instantiate("Test/Networked", {}, Engine::IdentityRotation), nullptr);
    EXPECT_TRUE(m_wrapper.KnowsTemplateHasNoCallbacks("Test/Networked"));
}

TEST_F(PhotonWrapperTest, OfflineRemoteCallsRunAtOnceUnlessOnlyForOthers)
{
    Engine::GameObject* ship = m_wrapper.Instantiate("Test/Networked", {}, Engine::IdentityRotation);
    auto& view = *ship->GetComponent<PhotonViewWrapper>();
    struct Case
    {
        Realtime::Target target;
        bool runs;
    };
    // Offline the local player is the whole room and its master, so five of the seven targets
    // include it. The two Others targets have no receiver left.
    const Case cases[] = {
        {Realtime::Target::All, true},
        {Realtime::Target::Others, false},
        {Realtime::Target::MasterClient, true},
        {Realtime::Target::AllBuffered, true},
        {Realtime::Target::OthersBuffered, false},
        {Realtime::Target::AllViaServer, true},
        {Realtime::Target::AllBufferedViaServer, true},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so the expected size is 1 or 0 and never a running total.
        std::vector<std::pair<int, std::string>> calls;
        const std::function<void(int, std::string)> fire = [&](int a, std::string b)
        { calls.emplace_back(a, b); };
        view.RPC(fire, "Fire", c.target, 7, std::string("x"));
        // Before RPC returned, when it runs at all.
        EXPECT_EQ(calls.size(), c.runs ? 1u : 0u) << static_cast<int>(c.target);
        // Without this guard, calls[0] would read from an empty vector for the Others targets.
        if (c.runs)
        {
            EXPECT_EQ(calls[0], std::make_pair(7, std::string("x")));
        }
    }
    // No method given: nothing to run.
    view.RPC(std::function<void()>(), "Nothing", Realtime::Target::All);
}

TEST_F(PhotonWrapperTest, DestroyingOfflineDestroysTheObject)
{
    Engine::GameObject* ship = m_wrapper.Instantiate("Test/Networked", {}, Engine::IdentityRotation);
    // The handle turns false once the object is gone, whereas the raw pointer could not be tested
    // after destruction.
    Engine::Ref<Engine::GameObject> ref(ship);
    m_wrapper.Destroy(*ship->GetComponent<Realtime::NetworkView>());
    // The object is checked after one frame, so the test does not demand that it vanishes inside
    // Destroy.
    RunFrames(1);
    EXPECT_FALSE(ref);
}

// Online, against the real server with a second player outside the world.
class PhotonWrapperOnlineTest : public PhotonWrapperTest
{
protected:
    void SetUp() override
    {
        // Each step needs the one before it: server up, connected, in the room, then the peer the
        // same way. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(m_server.Start());
        m_online.isOnline = true;
        Client().SetGameVersion("5.0");
        ASSERT_TRUE(Client().Connect(Local(m_server.Port())));
        ASSERT_TRUE(RunUntil([&] { return Client().IsConnected(); }));
        ASSERT_TRUE(Client().JoinRandomOrCreate(Testing::RandomJoin()));
        ASSERT_TRUE(RunUntil([&] { return Client().InRoom(); }));
        // The peer connects after the world has joined, so the world is first in the room and
        // holds the master role that a test below expects.
        m_peer.client.Connect(Local(m_server.Port()));
        ASSERT_TRUE(RunUntil([&] { return m_peer.client.IsConnected(); }, {&m_peer}));
        m_peer.client.JoinRandomOrCreate(Testing::RandomJoin());
        // Waits for the wrapper's own count and not for the peer's view of the room, because the
        // tests read the room through the wrapper.
        ASSERT_TRUE(RunUntil([&] { return m_online.CurrentRoomPlayerCount() == 2; }, {&m_peer}));
    }

    // Declared before m_peer and therefore destroyed after it, so the peer is torn down while the
    // server object still exists.
    Testing::RealtimeServerProcess m_server;
    Testing::TestClient m_peer{"PEER"};
    PhotonWrapper m_online;
};

TEST_F(PhotonWrapperOnlineTest, TheRoomIsSeenThroughTheWrapper)
{
    EXPECT_TRUE(m_online.IsConnected());
    EXPECT_TRUE(m_online.IsMasterClient());
    ASSERT_EQ(m_online.PlayerListOthers().size(), 1u);
    EXPECT_EQ(m_online.PlayerListOthers()[0].nickname, "PEER");
    EXPECT_EQ(m_online.PlayerList().size(), 2u);
    m_online.SetCustomRoomProperties(Table{{"game_start_timestamp", 5}});
    // The change has to travel through the server to the peer; the next wait covers its arrival in
    // our own copy, which may come at another time.
    ASSERT_TRUE(RunUntil([&] { return m_peer.heard.propertyChanges.size() == 1; }, {&m_peer}));
    ASSERT_TRUE(
        RunUntil([&] { return m_online.GetCustomRoomProperties().Contains("game_start_timestamp"); }));
    // The test never writes "C0", so finding it shows that the property write added to the room's
    // table and did not replace it.
    EXPECT_EQ(*m_online.GetCustomRoomProperties().Find("C0"), Value("room-id"));
}

TEST_F(PhotonWrapperOnlineTest, TheClockFollowsTheServerAndRunsOnAfterTheRoom)
{
    // Being in a room is not enough: the client must also have a server time, or the wrapper would
    // have nothing to follow.
    ASSERT_TRUE(RunUntil([&] { return Client().HasServerTime(); }));
    // No frame runs between this reading and the comparisons below, which is why exact equality
    // can be asked for.
    const int32_t shared = m_online.ServerTimestampMs();
    ASSERT_TRUE(m_online.LastTimeSync());
    EXPECT_EQ(shared, m_online.LastTimeSync()->photonServerTimestamp);
    EXPECT_EQ(shared, Client().ServerTimestamp());

    Client().LeaveRoom(false);
    // Both conditions are needed: the client should be out of the room but still connected to the
    // server.
    ASSERT_TRUE(RunUntil([&] { return !Client().InRoom() && Client().IsConnected(); }));
    // Copied before the extra second runs. With a pairing of 5000 ms at 10.0 s, a reading at 11.0
    // s has to be 5000 + 1000 = 6000.
    const Game::TimeSync last = *m_online.LastTimeSync();
    RunSeconds(1.0);
    // Out of the room the clock runs on the local real-time clock from the last pairing.
    EXPECT_EQ(m_online.ServerTimestampMs(),
              static_cast<int32_t>(
                  last.photonServerTimestamp +
                  static_cast<int64_t>((Engine::Time::RealtimeSinceStartupPrecise() - last.localRealTime) *
                                       1000.0)));
}

TEST_F(PhotonWrapperOnlineTest, NetworkedObjectsAppearOnBothSidesAndAnswerCalls)
{
    Engine::GameObject* ship =
        m_online.Instantiate("Test/Networked", {1, 0, 0}, Engine::IdentityRotation, 0, Value(Array{"mine"}));
    ASSERT_NE(ship, nullptr);
    Realtime::NetworkView& view = *ship->GetComponent<Realtime::NetworkView>();
    EXPECT_TRUE(view.IsMine());
    EXPECT_EQ(view.InstantiationData(), Value(Array{"mine"}));
    ASSERT_TRUE(RunUntil([&] { return m_peer.heard.instantiated.size() == 1; }, {&m_peer}));
    // Both sides must use the same view id, because the remote calls below address the object by
    // it.
    EXPECT_EQ(m_peer.heard.instantiated[0].viewId, view.ViewId());

    auto& wrapper = *Game::PhotonViewWrapperExtensions::GetPhotonViewWrapper(*ship, true);
    EXPECT_TRUE(wrapper.isOnline());
    std::vector<int> hits;
    // The name is the link between the two sides: "Hit" here must equal the name that the peer
    // sends.
    wrapper.RegisterRPC<int>("Hit", [&](int damage) { hits.push_back(damage); });
    // The peer calls in; the registered method runs here with the argument it sent.
    m_peer.client.SendRemoteCall(view.ViewId(), "Hit", Realtime::Target::Others, Array{25});
    ASSERT_TRUE(RunUntil([&] { return hits.size() == 1; }, {&m_peer}));
    EXPECT_EQ(hits[0], 25);

    // Called from here for the others: the local method does not run, the peer hears it.
    const std::function<void(int)> hit = [&](int damage) { hits.push_back(damage); };
    wrapper.RPC(hit, "Hit", Realtime::Target::Others, 9);
    ASSERT_TRUE(RunUntil([&] { return !m_peer.heard.calls.empty(); }, {&m_peer}));
    EXPECT_EQ(m_peer.heard.calls[0].arguments, (Array{9}));
    // The one entry is still the peer's 25; a local run would have added 9 as a second entry.
    EXPECT_EQ(hits.size(), 1u);

    // Handed to the peer, it is no longer ours.
    wrapper.TransferOwnership(m_peer.client.LocalPlayer());
    // Ownership is awaited and not checked at once, since the transfer involves the server and the
    // peer.
    ASSERT_TRUE(RunUntil([&] { return !view.IsMine(); }, {&m_peer}));
    EXPECT_FALSE(wrapper.IsMine());
}

TEST_F(PhotonWrapperOnlineTest, ObjectsOfTheOtherPlayerAreMadeAndDestroyedHere)
{
    const int32_t viewId = m_peer.client.AllocateViewId();
    // The peer sends just the template path and the values; the object is built here from the
    // template registered under that path. Position {0, 0, 5} and group 2 are checked on the
    // result.
    m_peer.client.SendInstantiate({viewId, "Test/WithCallbacks", {0, 0, 5}, {}, 2, Value(Array{1})});
    auto& session = Realtime::NetworkSession::Current();
    // FindView gives null until the message has been handled, so the dereference below has to come
    // after this wait.
    ASSERT_TRUE(RunUntil([&] { return session.FindView(viewId) != nullptr; }, {&m_peer}));
    Realtime::NetworkView& view = *session.FindView(viewId);
    EXPECT_FALSE(view.IsMine());
    EXPECT_EQ(view.group, 2);
    EXPECT_EQ(view.GetTransform().Position(), Engine::Vector3(0, 0, 5));
    auto* listener = view.GetGameObject().GetComponent<CreationListener>();
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].sender.nickname, "PEER");

    // Taken before the destroy message, because `view` refers to a component that disappears with
    // the object.
    Engine::Ref<Engine::GameObject> object(view.GetGameObject());
    m_peer.client.SendDestroy(viewId);
    ASSERT_TRUE(RunUntil([&] { return !object; }, {&m_peer}));
    // The id must be forgotten too, or a later lookup would lead to a destroyed view.
    EXPECT_EQ(session.FindView(viewId), nullptr);
}

} // namespace

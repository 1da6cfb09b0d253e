/*
 * Runs the game's services without a window and steps frames in real time until a room has been
 * seen full or the time limit passes. A listener on the realtime client prints what happens and
 * remembers the facts that the frame loop polls: whether the client is on the master server and
 * whether the room was ever full. The loop asks for a room once the manager is connected and
 * analytics is ready or has been waited for long enough. Start-up has to come first, since it
 * provides the network manager, and deliveries are finished last, after the outcome has been
 * tracked.
 */
#include "Game/Frame/FindRoom.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "Game/Analytics/AnalyticsTracker.h"
#include "Game/Frame/AnalyticsStartup.h"
#include "Game/Frame/Preloading.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Online/NetworkManager.h"
#include "GameModules/Online/PlayerNames.h"
#include "TarnModules/Analytics/AnalyticsModule.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

namespace Game
{
namespace
{

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr std::chrono::seconds ANALYTICS_WAIT{3}; // longest the search waits for analytics

// Prints what the room does, line by line, as it happens.
class RoomReporter final : public Realtime::IClientListener
{
public:
    // The client is given this object's address, so the reporter can't be copied and the client
    // must outlive it; the destructor takes the address back.
    RoomReporter(Realtime::RealtimeClient& client, std::ostream& out) : m_client(client), m_out(out)
    {
        m_client.AddListener(*this);
    }
    ~RoomReporter() override { m_client.RemoveListener(*this); }
    RoomReporter(const RoomReporter&) = delete;
    RoomReporter& operator=(const RoomReporter&) = delete;

    // Polled every frame rather than reported once, so a client that is back on the master server
    // gets a new join request without further bookkeeping.
    [[nodiscard]] bool WantsRoom() const noexcept
    {
        return m_client.State() == Realtime::ClientState::OnMaster;
    }
    // True once the room was seen full (the other player may leave right after).
    [[nodiscard]] bool RoomWasFull() const noexcept { return m_full; }

    void OnConnectedToMaster() override
    {
        // Later connections are passed over, so the address and region are printed once however
        // often the client reconnects.
        if (m_connectedOnce)
            return;
        m_connectedOnce = true;
        m_out << "find-room: connected to " << m_client.Settings().host << ":" << m_client.Settings().port
              << " (region " << m_client.Region() << ")" << std::endl;
    }
    void OnJoinedRoom() override
    {
        // The room is dereferenced without a test: this callback relies on the client having its
        // current room in place by then.
        const Realtime::Room& room = *m_client.CurrentRoom();
        const Realtime::Value* id = room.properties.Find(std::string(NetworkManager::m_roomIdKey));
        m_out << "find-room: in room " << room.name
              << ", C0 = " << (id ? id->AsString() : std::string("(none)")) << std::endl;
        for (const Realtime::Player& player : room.players)
            PrintPlayer(player);
        // The room may already be full on joining, so fullness is checked here as well as when
        // another player enters.
        NoteFullness();
    }
    void OnPlayerEntered(const Realtime::Player& player) override
    {
        PrintPlayer(player);
        NoteFullness();
    }
    void OnPlayerLeft(const Realtime::Player& player) override
    {
        m_out << "find-room: player " << player.actor << " " << player.nickname << " left" << std::endl;
    }
    void OnJoinRoomFailed(const std::string& message) override
    {
        m_out << "find-room: could not join a room: " << message << std::endl;
    }
    void OnDisconnected(Realtime::DisconnectCause cause) override
    {
        // A connection that was lost is reported each time. A server that was never reached is
        // reported only the first time, as the retries would otherwise repeat the same line.
        if (m_connectedOnce)
            m_out << "find-room: disconnected (" << Realtime::DisconnectCauseName(cause) << "), reconnecting"
                  << std::endl;
        else if (!m_toldUnreachable)
            m_out << "find-room: the realtime server at " << m_client.Settings().host << ":"
                  << m_client.Settings().port << " is not reachable (" << Realtime::DisconnectCauseName(cause)
                  << "); retrying every 2 s" << std::endl;
        m_toldUnreachable = m_toldUnreachable || !m_connectedOnce;
    }

private:
    void PrintPlayer(const Realtime::Player& player)
    {
        m_out << "find-room: player " << player.actor << " " << player.nickname
              << (player.isLocal ? " (me)" : "") << std::endl;
    }
    void NoteFullness()
    {
        const Realtime::Room* room = m_client.CurrentRoom();
        // Once true it stays true, so a player who leaves before the loop looks doesn't undo the
        // success.
        m_full = m_full || (room && room->players.size() >= room->maxPlayers);
    }

    Realtime::RealtimeClient& m_client;
    std::ostream& m_out;
    bool m_connectedOnce = false;
    bool m_full = false;
    bool m_toldUnreachable = false;
};

} // namespace

int RunFindRoom(const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    // Logging, sound and visuals are turned down before the application and the services are
    // created, so that start-up already runs with these settings.
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    Engine::AudioSystem::SetDeviceWanted(false);
    Visuals::SetEnabled(false);
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>(FRAME_SECONDS));
    try
    {
        Preloading::BeforeSceneLoad();
    }
    catch (const std::exception& e)
    {
        err << "navalbattle: start-up failed: " << e.what() << "\n";
        return EXIT_STATUS_FAILURE;
    }
    NetworkManager* manager = Services::Get<NetworkManager>();
    if (!manager)
    {
        err << "navalbattle: start-up made no network manager\n";
        return EXIT_STATUS_FAILURE;
    }
    RoomReporter reporter(Realtime::NetworkSession::Current().Client(), out);
    // The search is reported to analytics, which starts half a second into the run: the
    // search waits for it (a few seconds at most), so that its first event is heard.
    AnalyticsStartup analytics(options);
    // Empty until the first join request. It also tells whether a start was tracked, so that an
    // outcome is reported only for a search that began.
    std::optional<std::chrono::steady_clock::time_point> searchStarted;
    // Reads searchStarted without a test, so call it only once that is set. The cast drops
    // fractions: 12.9 seconds are reported as 12.
    const auto searchSeconds = [&]
    {
        return static_cast<int32_t>(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - *searchStarted).count());
    };
    // Frames at the headless step, paced to the wall clock, so that the game's real time
    // (and with it the 2-second reconnection) runs at the speed of the world outside.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::duration<double>(options.findRoomSeconds);
    auto next = start;
    while (std::chrono::steady_clock::now() < limit)
    {
        if (!app.RunFrame())
            break;
        // A player without a stored name goes by a made-up one (after the manager's Start,
        // which gave the stored one).
        if (Realtime::NetworkSession::Current().Client().Nickname().empty())
            manager->SetPlayerName(PlayerNames::GetRandomName());
        // Tested right after the frame, before any new join request, so a full room ends the run
        // at once.
        if (reporter.RoomWasFull())
        {
            out << "find-room: the room is full" << std::endl;
            if (searchStarted)
                AnalyticsTracker::Instance().TrackMatchmakingSucceeded(searchSeconds(), "");
            analytics.FinishDeliveries();
            return EXIT_STATUS_OK;
        }
        // Ready when the module says so or when the wait is over; without the second condition,
        // analytics that never starts would block the search until the time limit.
        const bool analyticsReady = TarnModules::Analytics::AnalyticsModule::IsInitialized() ||
                                    std::chrono::steady_clock::now() - start > ANALYTICS_WAIT;
        if (manager->IsConnected() && reporter.WantsRoom() && analyticsReady)
        {
            // Join requests may repeat, but the start time and the started event belong to the
            // first one.
            if (!searchStarted)
            {
                searchStarted = std::chrono::steady_clock::now();
                AnalyticsTracker::Instance().TrackMatchmakingStarted();
            }
            manager->JoinRandomRoom();
        }
        // The target moves on by one fixed step instead of being measured from now, so a slow
        // frame is made up for: sleep_until returns at once for a time already past. The cast is
        // needed because the clock counts in whole ticks, to which fractional seconds don't
        // convert implicitly.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(FRAME_SECONDS));
        std::this_thread::sleep_until(next);
    }
    out << "find-room: no full room after " << options.findRoomSeconds << " s" << std::endl;
    if (searchStarted)
        AnalyticsTracker::Instance().TrackMatchmakingFailed(searchSeconds(), "timeout");
    // Comes after the tracking call, so that the outcome is part of what is delivered.
    analytics.FinishDeliveries();
    return EXIT_STATUS_FAILURE;
}

} // namespace Game

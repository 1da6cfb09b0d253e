#include "Game/Frame/HeadlessMatches.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Platform/Http.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/RectTransform.h"
#include "External/Realtime/Network/NetworkSession.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Frame/BalanceSummary.h"
#include "Game/Frame/MatchProcesses.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerDragAndDrop.h"
#include "Game/Ships/LobbySceneController.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PinkTransitionController.h"
#include "GameModules/Scenes/StartupSceneController.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace Game
{
namespace
{

constexpr int PRESS_POINTER_ID = 5; // apart from the autopilot's touches
constexpr const char* RESTART_BUTTON = "RestartButton";

const char* WinnerName(int32_t winnerPlayerId)
{
    switch (winnerPlayerId)
    {
    case 1:
        return "player";
    case 2:
        return "bot";
    default:
        return "none";
    }
}

// The scene is up, active, and no cover hides it any more.
template <class Controller> bool IsShownAndUncovered()
{
    Engine::World& world = Engine::World::Current();
    Controller* controller = world.FindObjectOfType<Controller>();
    return controller && controller->GetGameObject().SceneId() == world.ActiveSceneId() &&
           !world.FindObjectOfType<PinkTransitionController>();
}

} // namespace

HeadlessMatches::HeadlessMatches(Engine::Application& app) : m_app(&app)
{
    if (auto* headless = dynamic_cast<Engine::HeadlessBackend*>(&app.Backend()))
        m_queuePointer = [headless](const Engine::PointerEvent& e) { headless->QueuePointer(e); };
    else if (auto* window = dynamic_cast<Engine::SdlBackend*>(&app.Backend()))
        m_queuePointer = [window](const Engine::PointerEvent& e) { window->QueuePointer(e); };
    else
        throw std::logic_error("HeadlessMatches needs the headless or the window backend");
}

template <class Condition> void HeadlessMatches::RunUntil(Condition done, const char* what)
{
    for (int frame = 0; !done(); ++frame)
        if (frame >= ROAD_FRAME_LIMIT || !m_app->RunFrame())
            throw std::runtime_error(std::string("the road stopped before ") + what);
}

void HeadlessMatches::ReachLobby()
{
    if (!m_onRoad)
    {
        m_onRoad = true;
        [[maybe_unused]] auto startup =
            Engine::SceneManager::Instance().LoadSceneAsync(StartupSceneController::SCENE_NAME);
    }
    RunUntil(&IsShownAndUncovered<LobbySceneController>, "the lobby");
}

// A tap on the middle of a named interface element: down on one frame, up on the next.
void HeadlessMatches::Press(const char* elementName)
{
    Engine::GameObject* element = Engine::World::Current().Find(elementName);
    auto* rect = element ? element->GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect)
        throw std::runtime_error(std::string("the road found no \"") + elementName + "\" to press");
    const Engine::Rect area = rect->ScreenRect();
    const Engine::Vector2 centre{area.x + 0.5f * area.width, area.y + 0.5f * area.height};
    m_queuePointer({PRESS_POINTER_ID, Engine::PointerPhase::Down, centre});
    m_app->RunFrame();
    m_queuePointer({PRESS_POINTER_ID, Engine::PointerPhase::Up, centre});
    m_app->RunFrame();
}

// The match as a player gets it, plus the autopilot at the local side's controls.
void HeadlessMatches::AddAutopilot()
{
    Engine::World& world = Engine::World::Current();
    auto* controller = world.FindObjectOfType<GameSceneController>();
    auto* spawner = world.FindObjectOfType<ShipSpawnerDragAndDrop>();
    if (!controller || !spawner || !controller->localPlayerDock)
        throw std::runtime_error("the match scene has no dock or launcher for the autopilot");
    MatchScenes::MatchObjects match;
    match.playerDock = controller->localPlayerDock;
    match.playerEnergy = controller->localPlayerDock->playerEnergy;
    match.playerZone = spawner->shipSpawnerPlayerZone;
    MatchScenes::AddAutopilot(match, m_queuePointer);
}

MatchReport HeadlessMatches::PlayOne()
{
    bool finished = false;
    const MatchReport report = PlayMatch(finished);
    // The result panel's restart; a match that ran out of time shows no panel and is left the
    // way the panel's button would leave it.
    if (finished)
        Press(RESTART_BUTTON);
    else if (auto* controller = Engine::World::Current().FindObjectOfType<GameSceneController>())
        controller->OnRestartPressed();
    ReachLobby();
    return report;
}

MatchReport HeadlessMatches::PlayMatch(bool& finished)
{
    ReachLobby();
    int32_t winner = 0;
    finished = false;
    SubscriptionPtr subscription;
    if (IEventBus* bus = Services::Get<IEventBus>())
        subscription = bus->Subscribe<OnGameFinished>(
            [&](const OnGameFinished& e)
            {
                finished = true;
                winner = e.winnerPlayerId;
            });

    Press(ScreenScenes::PLAY_BUTTON);
    RunUntil(
        []
        {
            Engine::World& world = Engine::World::Current();
            auto* controller = world.FindObjectOfType<GameSceneController>();
            return controller && controller->GetGameObject().SceneId() == world.ActiveSceneId();
        },
        "the match");
    MatchReport report;
    report.scene = Engine::SceneManager::Instance().GetActiveScene().Name();
    AddAutopilot();

    // A launched ship is one that sails: docked ships and the drag preview are passive. The
    // ids of those counted, ascending (ids are never reused and grow with each new ship).
    std::vector<uint64_t> seen;
    seen.reserve(128);
    const double start = Engine::Time::GameTimePrecise();
    while (!finished && Engine::Time::GameTimePrecise() - start < MATCH_TIME_LIMIT)
    {
        if (!m_app->RunFrame())
            break;
        for (Ship* ship : ObjectTracker::Get<Ship>())
        {
            const auto at = std::lower_bound(seen.begin(), seen.end(), ship->InstanceId());
            if ((at != seen.end() && *at == ship->InstanceId()) || ship->IsPassive())
                continue;
            seen.insert(at, ship->InstanceId());
            if (ship->OwnerId() == 1)
                ++report.launchedByPlayer;
            else if (ship->OwnerId() == 2)
                ++report.launchedByBot;
        }
    }
    report.gameSeconds = Engine::Time::GameTimePrecise() - start;
    report.winnerPlayerId = finished ? winner : 0;
    if (subscription)
        subscription->Unsubscribe();
    return report;
}

uint64_t HeadlessMatches::MatchSeed(uint64_t runSeed, int number) noexcept
{
    // splitmix64 of the pair: neighbouring numbers give unrelated seeds.
    uint64_t z = runSeed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(number) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A window's matches are played here, one after another: its GL context can't be forked.
// The first is the match a forked process plays; later ones start from where the previous
// left the lobby.
std::vector<MatchReport> HeadlessMatches::PlayHere(int count, uint64_t runSeed, std::ostream& out)
{
    std::vector<MatchReport> reports;
    const auto wallStart = std::chrono::steady_clock::now();
    for (int number = 1; number <= count; ++number)
    {
        ReachLobby();
        Engine::Random::Seed(MatchSeed(runSeed, number));
        reports.push_back(PlayOne());
        out << FormatLine(number, reports.back()) << '\n' << std::flush;
    }
    PrintSummary(reports, std::chrono::steady_clock::now() - wallStart, out);
    return reports;
}

void HeadlessMatches::PrintSummary(const std::vector<MatchReport>& reports,
                                   std::chrono::duration<double> wall, std::ostream& out)
{
    double gameSeconds = 0.0;
    int wins[3] = {0, 0, 0};
    for (const MatchReport& report : reports)
    {
        gameSeconds += report.gameSeconds;
        ++wins[report.winnerPlayerId >= 0 && report.winnerPlayerId <= 2 ? report.winnerPlayerId : 0];
    }
    out << fmt::format("summary: matches={} player={} bot={} none={} speed={:.0f}x {}\n", reports.size(),
                       wins[1], wins[2], wins[0], wall.count() > 0.0 ? gameSeconds / wall.count() : 0.0,
                       FormatBalance(reports));
}

std::vector<MatchReport> HeadlessMatches::Play(int count, uint64_t runSeed, int jobs, std::ostream& out)
{
    if (!dynamic_cast<Engine::HeadlessBackend*>(&m_app->Backend()))
        return PlayHere(count, runSeed, out);
    ReachLobby();
    std::vector<std::optional<MatchReport>> done(static_cast<size_t>(std::max(count, 0)));
    std::vector<MatchReport> reports;
    const auto wallStart = std::chrono::steady_clock::now();
    out << std::flush;
    auto prepare = [runSeed](int index)
    {
        Engine::PlayerPrefs::KeepInMemory();
        // The match is local; the realtime connection stays the parent's.
        if (auto* session = Engine::World::Current().FindSystem<Realtime::NetworkSession>())
            session->Client().AbandonTransport();
        // So are the backend's connections: a match sends no request of its own.
        if (auto* http = Engine::World::Current().FindSystem<Engine::HttpClient>())
            http->GoOffline();
        Engine::Random::Seed(MatchSeed(runSeed, index + 1));
    };
    auto play = [this](int)
    {
        WorkerResult result;
        try
        {
            // The process ends with the match: the way back to the lobby would be thrown
            // away with it.
            bool finished = false;
            const MatchReport report = PlayMatch(finished);
            result.ok = 1;
            result.winnerPlayerId = report.winnerPlayerId;
            result.gameSeconds = report.gameSeconds;
            result.launchedByPlayer = report.launchedByPlayer;
            result.launchedByBot = report.launchedByBot;
            result.SetScene(report.scene);
        }
        catch (const std::exception& e)
        {
            result.SetError(e.what());
        }
        return result;
    };
    MatchProcesses processes(count, jobs, prepare, play);
    std::vector<MatchProcesses::Ended> ended;
    processes.Fill();
    while (static_cast<int>(reports.size()) < count)
    {
        processes.WaitForEnded(ended);
        for (const MatchProcesses::Ended& match : ended)
            if (!match.result.ok)
                throw std::runtime_error(match.result.error);
        // The freed places first: the ended processes' teardown goes on meanwhile.
        processes.Fill();
        processes.ReapEnded();
        for (const MatchProcesses::Ended& match : ended)
        {
            const WorkerResult& r = match.result;
            done[static_cast<size_t>(match.index)] =
                MatchReport{r.winnerPlayerId, r.gameSeconds, r.launchedByPlayer, r.launchedByBot, r.scene};
        }
        // The lines go out in order, as soon as every match before them is in.
        while (reports.size() < done.size() && done[reports.size()])
        {
            reports.push_back(*done[reports.size()]);
            out << FormatLine(static_cast<int>(reports.size()), reports.back()) << '\n' << std::flush;
        }
    }
    PrintSummary(reports, std::chrono::steady_clock::now() - wallStart, out);
    AnnounceFinished(reports);
    return reports;
}

// The matches were played in other processes; what lasts beyond a match hears of their ends
// here, once the last has been forked, so that no match started from a changed state.
void HeadlessMatches::AnnounceFinished(const std::vector<MatchReport>& reports) const
{
    IEventBus* bus = Services::Get<IEventBus>();
    if (!bus)
        return;
    for (const MatchReport& report : reports)
        if (report.winnerPlayerId == 1 || report.winnerPlayerId == 2)
            bus->Post(OnGameFinished{report.winnerPlayerId == 1, report.winnerPlayerId});
}

std::string HeadlessMatches::FormatLine(int number, const MatchReport& report)
{
    return fmt::format("match {}: winner={} time={:.1f} launched={}/{}", number,
                       WinnerName(report.winnerPlayerId), report.gameSeconds, report.launchedByPlayer,
                       report.launchedByBot);
}

} // namespace Game

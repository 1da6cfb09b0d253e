#include "Game/Frame/HeadlessMatches.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/Passive.h"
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

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <unordered_set>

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
    if (!dynamic_cast<Engine::HeadlessBackend*>(&app.Backend()))
        throw std::logic_error("HeadlessMatches needs the headless backend");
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
    auto& backend = static_cast<Engine::HeadlessBackend&>(m_app->Backend());
    backend.QueuePointer({PRESS_POINTER_ID, Engine::PointerPhase::Down, centre});
    m_app->RunFrame();
    backend.QueuePointer({PRESS_POINTER_ID, Engine::PointerPhase::Up, centre});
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
    auto& backend = static_cast<Engine::HeadlessBackend&>(m_app->Backend());
    MatchScenes::AddAutopilot(match, [&backend](const Engine::PointerEvent& e) { backend.QueuePointer(e); });
}

MatchReport HeadlessMatches::PlayOne()
{
    ReachLobby();
    int32_t winner = 0;
    bool finished = false;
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

    // A launched ship is one that sails: docked ships and the drag preview are passive.
    std::unordered_set<uint64_t> seen;
    const double start = Engine::Time::GameTimePrecise();
    while (!finished && Engine::Time::GameTimePrecise() - start < MATCH_TIME_LIMIT)
    {
        if (!m_app->RunFrame())
            break;
        for (Ship* ship : ObjectTracker::Get<Ship>())
        {
            if (IsSetPassive(ship->GetComponent<Passive>()) || !seen.insert(ship->InstanceId()).second)
                continue;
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

    // The result panel's restart; a match that ran out of time shows no panel and is left the
    // way the panel's button would leave it.
    if (finished)
        Press(RESTART_BUTTON);
    else if (auto* controller = Engine::World::Current().FindObjectOfType<GameSceneController>())
        controller->OnRestartPressed();
    ReachLobby();
    return report;
}

std::vector<MatchReport> HeadlessMatches::Play(int count, std::ostream& out)
{
    std::vector<MatchReport> reports;
    const auto wallStart = std::chrono::steady_clock::now();
    double gameSeconds = 0.0;
    int wins[3] = {0, 0, 0};
    for (int i = 1; i <= count; ++i)
    {
        reports.push_back(PlayOne());
        const MatchReport& report = reports.back();
        gameSeconds += report.gameSeconds;
        ++wins[report.winnerPlayerId >= 0 && report.winnerPlayerId <= 2 ? report.winnerPlayerId : 0];
        out << FormatLine(i, report) << '\n' << std::flush;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << fmt::format("summary: matches={} player={} bot={} none={} speed={:.0f}x\n", count, wins[1],
                       wins[2], wins[0], wall > 0.0 ? gameSeconds / wall : 0.0);
    return reports;
}

std::string HeadlessMatches::FormatLine(int number, const MatchReport& report)
{
    return fmt::format("match {}: winner={} time={:.1f} launched={}/{}", number,
                       WinnerName(report.winnerPlayerId), report.gameSeconds, report.launchedByPlayer,
                       report.launchedByBot);
}

} // namespace Game

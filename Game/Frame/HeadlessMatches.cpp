#include "Game/Frame/HeadlessMatches.h"

#include "Engine/Core/Time.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/StartupScenePlaceholder.h"
#include "Game/Match/Passive.h"
#include "Game/Match/Ship.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <fmt/format.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <unordered_set>

namespace Game
{
namespace
{

constexpr const char* AUTOPILOT_PREFIX = "Autopilot/";

MatchScenes::Layout LayoutOf(const std::string& scene)
{
    return scene == MatchScenes::NARROWS_SCENE ? MatchScenes::NarrowsLayout() : MatchScenes::GameplayLayout();
}

// The match scene as a player gets it, plus the autopilot at the local side's controls.
void RegisterAutopilotScene(const std::string& scene, Engine::HeadlessBackend& backend)
{
    Engine::SceneManager::Register(AUTOPILOT_PREFIX + scene,
                                   [scene, &backend](Engine::Scene)
                                   {
                                       const MatchScenes::MatchObjects match =
                                           MatchScenes::Build(MatchScenes::DefaultAssets(), LayoutOf(scene));
                                       MatchScenes::AddAutopilot(match,
                                                                 [&backend](const Engine::PointerEvent& e)
                                                                 { backend.QueuePointer(e); });
                                   });
}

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

} // namespace

HeadlessMatches::HeadlessMatches(Engine::Application& app) : m_app(&app)
{
    if (!dynamic_cast<Engine::HeadlessBackend*>(&app.Backend()))
        throw std::logic_error("HeadlessMatches needs the headless backend");
}

MatchReport HeadlessMatches::PlayOne()
{
    auto& backend = static_cast<Engine::HeadlessBackend&>(m_app->Backend());
    MatchReport report;
    report.scene = PickMatchScene();
    RegisterAutopilotScene(report.scene, backend);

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

    Engine::Task<Engine::Scene> loading =
        Engine::SceneManager::Instance().LoadSceneAsync(AUTOPILOT_PREFIX + report.scene);
    while (!loading.IsCompleted() && m_app->RunFrame())
    {
    }
    if (loading.IsFaulted())
        throw std::runtime_error("could not open the match scene \"" + report.scene + "\"");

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

// Scene switch time, headless: from the request to the end of the new scene's first frame,
// for the switches a player makes (lobby to editor and back, lobby to a match and back).
// The baseline loads the same scene straight through the engine, without the scene manager's
// queue and settings hand-over. Goal: under 50 ms for every switch.

#include "Engine/Core/World.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Frame/Preloading.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Presentation/MatchVisuals.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/Services.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace
{

// Holds one running game per benchmark run. The data folder root, the visuals switch and the
// services it sets up are shared by the whole process, so only one instance may live at a time.
class HeadlessGame
{
public:
    HeadlessGame()
    {
        // The process id keeps parallel runs apart, which matters because the destructor deletes
        // the whole folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("navalbattle-scenes-bench-" + std::to_string(::getpid()));
        Engine::DataFolder::SetRoot(m_folder);
        Game::Visuals::SetEnabled(false);
        m_app = std::make_unique<Engine::Application>(std::make_unique<Engine::HeadlessBackend>(0.02));
        Game::Preloading::BeforeSceneLoad();
    }
    ~HeadlessGame()
    {
        // The application goes first, while the services and the data folder still exist. Left to
        // the member's own destruction, it would outlive both.
        m_app.reset();
        Game::Services::Clear();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor, which would end the program.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    // Seconds from `request` to the end of the first frame in which `isUp` holds.
    double Switch(const std::function<void()>& request, const std::function<bool()>& isUp)
    {
        const auto start = std::chrono::steady_clock::now();
        request();
        // Ends after 100 frames even if `isUp` never holds.
        for (int frame = 0; frame < 100; ++frame)
        {
            // Asked before the frame runs, so the frame that brings the scene up is followed by
            // one more, and that one is timed too. If the scene comes up during frame 0, `isUp` is
            // false at 0 and true at 1, and two frames are counted.
            const bool up = isUp();
            m_app->RunFrame();
            if (up)
                break;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<Engine::Application> m_app;
};

template <class Controller> bool IsActive()
{
    Engine::World& world = Engine::World::Current();
    Controller* controller = world.FindObjectOfType<Controller>();
    // Finding the controller is not enough: one whose scene is not the active one does not count
    // as up.
    return controller && controller->GetGameObject().SceneId() == world.ActiveSceneId();
}

std::shared_ptr<Game::ShipEditorSceneSettings> EditorOnFirstShip()
{
    auto settings = std::make_shared<Game::ShipEditorSceneSettings>();
    // Needs a live HeadlessGame, since the registry comes from the services. The lookup runs
    // inside the request, so its time is part of the switch.
    settings->shipDef = Game::Services::Get<Game::ShipsRegistry>()->GetPlayerShip(0);
    return settings;
}

void LobbyToEditorAndBack(benchmark::State& state)
{
    // Built outside the timed part: only what SetIterationTime receives is counted. Each pass ends
    // in the lobby, where the next one starts.
    HeadlessGame game;
    for (auto _ : state)
    {
        const double toEditor = game.Switch(
            []
            {
                Game::Scenes::SwitchTo<Game::ShipEditorSceneController, Game::ShipEditorSceneSettings>(
                    EditorOnFirstShip());
            },
            &IsActive<Game::ShipEditorSceneController>);
        const double toLobby = game.Switch(
            []
            {
                Game::Scenes::SwitchTo<Game::LobbySceneController, Game::LobbySceneSettings>(
                    std::make_shared<Game::LobbySceneSettings>());
            },
            &IsActive<Game::LobbySceneController>);
        // The mean of both directions, so the figure is per switch: 30 ms there and 10 ms back
        // give 20 ms.
        state.SetIterationTime(0.5 * (toEditor + toLobby));
    }
    state.SetLabel("one switch, request to first frame");
}
// Each of the 5 repetitions calls the function anew, with its own game and 20 round trips.
BENCHMARK(LobbyToEditorAndBack)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5);

void LobbyToMatchAndBack(benchmark::State& state)
{
    HeadlessGame game;
    for (auto _ : state)
    {
        const double toMatch = game.Switch(
            []
            {
                Game::Scenes::SwitchTo<Game::GameSceneController, Game::GameSceneSettings>(
                    std::make_shared<Game::GameSceneSettings>());
            },
            &IsActive<Game::GameSceneController>);
        const double toLobby = game.Switch(
            []
            {
                Game::Scenes::SwitchTo<Game::LobbySceneController, Game::LobbySceneSettings>(
                    std::make_shared<Game::LobbySceneSettings>());
            },
            &IsActive<Game::LobbySceneController>);
        state.SetIterationTime(0.5 * (toMatch + toLobby));
    }
    state.SetLabel("one switch, request to first frame");
}
BENCHMARK(LobbyToMatchAndBack)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5);

// The same two scenes loaded through the engine alone: what the queue and hand-over add.
void BaselineEngineLoadsLobbyAndMatch(benchmark::State& state)
{
    HeadlessGame game;
    for (auto _ : state)
    {
        const double toMatch = game.Switch(
            []
            {
                // The returned handle is not waited on; the frames run by Switch carry the load
                // on, and the same IsActive test ends the timing as in LobbyToMatchAndBack, so the
                // two results compare directly.
                [[maybe_unused]] auto load =
                    Engine::SceneManager::Instance().LoadSceneAsync(Game::GameSceneController::SCENE_NAME);
            },
            &IsActive<Game::GameSceneController>);
        const double toLobby = game.Switch(
            []
            {
                [[maybe_unused]] auto load =
                    Engine::SceneManager::Instance().LoadSceneAsync(Game::LobbySceneController::SCENE_NAME);
            },
            &IsActive<Game::LobbySceneController>);
        state.SetIterationTime(0.5 * (toMatch + toLobby));
    }
    state.SetLabel("one switch, request to first frame");
}
BENCHMARK(BaselineEngineLoadsLobbyAndMatch)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5);

} // namespace

// Supplies main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();

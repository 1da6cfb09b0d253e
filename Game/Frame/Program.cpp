#include "Game/Frame/Program.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Frame/Preloading.h"
#include "Game/Frame/StartupScenePlaceholder.h"
#include "GameModules/Frame/Services.h"

#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <thread>

namespace Game
{
namespace
{

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int)
{
    g_stopSignal = 1;
}

// Ctrl+C or a termination request ends the loop after the current frame, so shutdown runs.
class StopSignals
{
public:
    StopSignals()
    {
        g_stopSignal = 0;
        m_previousInterrupt = std::signal(SIGINT, OnStopSignal);
        m_previousTerminate = std::signal(SIGTERM, OnStopSignal);
    }
    ~StopSignals()
    {
        std::signal(SIGINT, m_previousInterrupt);
        std::signal(SIGTERM, m_previousTerminate);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*m_previousInterrupt)(int) = SIG_DFL;
    void (*m_previousTerminate)(int) = SIG_DFL;
};

// Options that are read already and acted on by later parts of the game.
void ReportOptionsNotYetActedOn(const ProgramOptions& options, std::ostream& err)
{
    if (options.matches)
        err << "navalbattle: --matches is not supported yet; ignored\n";
    if (options.screenshot || options.at)
        err << "navalbattle: --screenshot and --at are not supported yet; ignored\n";
}

// False when the data folder asked for cannot be used: nothing could be stored there.
bool ApplyEnvironment(const ProgramOptions& options, std::ostream& err)
{
    if (options.seed)
        Engine::Random::Seed(*options.seed);
    else
        (void)Engine::Random::SeedFromClock();
    if (!options.dataDir)
        return true;
    Engine::DataFolder::SetRoot(*options.dataDir);
    std::error_code error;
    if (!std::filesystem::is_directory(Engine::DataFolder::Root(), error))
    {
        err << "navalbattle: cannot use the data folder \"" << options.dataDir->string() << "\"\n";
        return false;
    }
    return true;
}

// Runs until the frame budget is spent or the game quits. Without a budget, frames are
// paced to real time so that an idle game does not spin a core.
int64_t RunFrames(Engine::Application& app, const ProgramOptions& options)
{
    StopSignals signals;
    int64_t run = 0;
    const auto frameTime = std::chrono::duration<double>(app.Backend().FrameDelta());
    while (!g_stopSignal && (!options.frames || run < *options.frames))
    {
        const auto frameStart = std::chrono::steady_clock::now();
        ++run;
        if (!app.RunFrame())
            break;
        if (!options.frames)
            std::this_thread::sleep_until(frameStart + frameTime);
    }
    return run;
}

int RunGame(const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    if (!options.headless)
        err << "navalbattle: there is no window backend yet; running headless\n";
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    if (!ApplyEnvironment(options, err))
        return EXIT_STATUS_FAILURE;
    ReportOptionsNotYetActedOn(options, err);

    Engine::AudioSystem::SetDeviceWanted(!options.headless);
    Engine::Application app(std::make_unique<Engine::HeadlessBackend>());
    try
    {
        Preloading::BeforeSceneLoad();
    }
    catch (const std::exception& e)
    {
        err << "navalbattle: start-up failed: " << e.what() << "\n";
        return EXIT_STATUS_FAILURE;
    }
    RegisterStartupScenePlaceholder();
    const std::string firstScene = options.scene.value_or(STARTUP_SCENE_NAME);
    const Engine::Task<Engine::Scene> loading = Engine::SceneManager::Instance().LoadSceneAsync(firstScene);

    const int64_t frames = RunFrames(app, options);
    if (loading.IsFaulted() || (!loading.IsCompleted() && frames > 0))
    {
        err << "navalbattle: could not open the scene \"" << firstScene << "\"\n";
        return EXIT_STATUS_FAILURE;
    }
    out << fmt::format("navalbattle: ran {} frames, {:.2f} s of game time\n", frames,
                       Engine::Time::GameTime());
    return EXIT_STATUS_OK;
}

} // namespace

int RunProgram(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err)
{
    const CommandLineResult parsed = ParseCommandLine(arguments);
    if (!parsed.Succeeded())
    {
        err << "navalbattle: " << parsed.error << "\n\n" << UsageText();
        return EXIT_STATUS_USAGE;
    }
    return RunProgram(parsed.options, out, err);
}

int RunProgram(const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    if (options.help)
    {
        out << UsageText();
        return EXIT_STATUS_OK;
    }
    if (options.version)
    {
        out << PROGRAM_VERSION_TEXT << "\n";
        return EXIT_STATUS_OK;
    }
    const int status = RunGame(options, out, err);
    // The world is gone; services must not outlive it into static destruction.
    Services::Clear();
    return status;
}

} // namespace Game

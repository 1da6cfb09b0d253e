#include "Game/Frame/Program.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/HeadlessBackend.h"
#include "Engine/Platform/SdlBackend.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scenes/SceneManager.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Frame/AnalyticsStartup.h"
#include "Game/Frame/FindRoom.h"
#include "Game/Frame/FramePacer.h"
#include "Game/Frame/HeadlessMatches.h"
#include "Game/Frame/LanguageOption.h"
#include "Game/Frame/LeaderboardMode.h"
#include "Game/Frame/MatchResultRecorder.h"
#include "Game/Frame/Preloading.h"
#include "Game/Frame/RateMeMode.h"
#include "Game/Frame/SafeAreaOption.h"
#include "Game/Frame/ScreenOptions.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Online/RealtimeServiceSettings.h"
#include "GameModules/Scenes/StartupSceneController.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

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

// False when the data folder asked for cannot be used: nothing could be stored there.
bool ApplyEnvironment(const ProgramOptions& options, uint64_t& seed, std::ostream& err)
{
    if (options.seed)
    {
        seed = *options.seed;
        Engine::Random::Seed(seed);
    }
    else
        seed = Engine::Random::SeedFromClock();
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

// Runs until the frame budget is spent or the game quits. Headless frames are paced to real
// time when there is no budget, so that an idle game does not spin a core; a window is
// capped at --fps frames a second, whether or not its driver waits for the display.
int64_t RunFrames(Engine::Application& app, const ProgramOptions& options, bool paced)
{
    StopSignals signals;
    int64_t run = 0;
    const auto frameTime = std::chrono::duration<double>(app.Backend().FrameDelta());
    std::optional<FramePacer> windowPacer;
    if (app.Backend().HasDisplay())
        windowPacer.emplace(options.fps.value_or(DEFAULT_FRAMES_PER_SECOND));
    while (!g_stopSignal && (!options.frames || run < *options.frames))
    {
        const auto frameStart = std::chrono::steady_clock::now();
        ++run;
        if (!app.RunFrame())
            break;
        if (windowPacer)
            windowPacer->EndFrame();
        else if (paced && !options.frames)
            std::this_thread::sleep_until(frameStart + frameTime);
    }
    return run;
}

// A screenshot needs no display: the offscreen video driver draws with no X server.
void PreferOffscreenDriverForScreenshots(const ProgramOptions& options)
{
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (options.screenshot && !hasDisplay && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

std::unique_ptr<Engine::IPlatformBackend> CreateBackend(ProgramOptions& options, std::ostream& err)
{
    if (!options.headless)
    {
        PreferOffscreenDriverForScreenshots(options);
        std::string reason;
        if (Engine::SdlBackend::CanOpenDisplay(&reason))
        {
            std::string error;
            Engine::SdlBackendOptions windowOptions = WindowOptionsFor(options);
            windowOptions.frameSeconds = options.frameTime.value_or(0.0);
            if (auto window = Engine::SdlBackend::Create(windowOptions, &error))
                return window;
            reason = error;
        }
        if (options.screenshot)
        {
            err << "navalbattle: cannot open a window for the screenshot: " << reason << "\n";
            return nullptr;
        }
        err << "navalbattle: no display available (" << reason << "); playing a headless match instead\n";
        options.headless = true;
    }
    // Headless with nothing else asked for: one match, played by the autopilot.
    if (!options.matches && !options.frames && !options.scene)
        options.matches = 1;
    return std::make_unique<Engine::HeadlessBackend>(
        options.frameTime.value_or(options.matches ? HeadlessMatches::FRAME_SECONDS : 0.02));
}

// Every match reads its rules from this file: without it, or with a value that breaks a
// match, the bot would sit idle or the matches play empty. Empty when the rules are sound.
std::string MatchRulesProblem()
{
    const MatchScenes::MatchAssets& assets = MatchScenes::DefaultAssets();
    if (!assets.simulationError.empty())
        return assets.simulationError;
    std::vector<std::string> errors;
    return assets.simulation->IsValid(errors) ? std::string()
                                              : InvalidConfigMessage(SimulationConfig::RESOURCE_PATH, errors);
}

int ReportScreenshot(const ProgramOptions& options, std::ostream& out, std::ostream& err);

// Asks the window for its picture in the first frame at or after `at` seconds of game time,
// while the autopilot plays on (a window given --matches and --screenshot).
class ScreenshotAtGameTime final : public Engine::Component
{
public:
    Engine::SdlBackend* window = nullptr; // the program's window; lives as long as the run
    std::string path;
    double at = 0.0;
    std::optional<double> requestedAt; // game time of the frame asked for

    void LateUpdate() override
    {
        if (requestedAt || Engine::Time::GameTimePrecise() + 1e-9 < at)
            return;
        window->RequestScreenshot(path);
        requestedAt = Engine::Time::GameTimePrecise();
    }
};

// Renders the frame after `at` seconds of game time into a PNG and stops.
int TakeScreenshot(Engine::Application& app, const ProgramOptions& options, std::ostream& out,
                   std::ostream& err)
{
    auto* window = dynamic_cast<Engine::SdlBackend*>(&app.Backend());
    if (!window)
    {
        err << "navalbattle: --screenshot needs a window and can't be combined with --headless\n";
        return EXIT_STATUS_USAGE;
    }
    const double at = options.at.value_or(DEFAULT_SCREENSHOT_SECONDS);
    while (Engine::Time::GameTimePrecise() + 1e-9 < at)
        if (!app.RunFrame())
            return EXIT_STATUS_FAILURE;
    window->RequestScreenshot(options.screenshot->string());
    app.RunFrame();
    return ReportScreenshot(options, out, err);
}

// Whether the requested picture was written, said on the output.
int ReportScreenshot(const ProgramOptions& options, std::ostream& out, std::ostream& err)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(*options.screenshot, error))
    {
        err << "navalbattle: could not write the screenshot \"" << options.screenshot->string() << "\"\n";
        return EXIT_STATUS_FAILURE;
    }
    out << fmt::format("navalbattle: screenshot after {:.1f} s saved to {}\n", Engine::Time::GameTime(),
                       options.screenshot->string());
    return EXIT_STATUS_OK;
}

int RunGame(ProgramOptions options, std::ostream& out, std::ostream& err)
{
    uint64_t seed = 0;
    if (!ApplyEnvironment(options, seed, err))
        return EXIT_STATUS_FAILURE;
    if (options.realtime)
        RealtimeServiceSettings::SetOverride(*options.realtime);
    if (options.findRoom)
        return RunFindRoom(options, out, err);
    // The boards are printed, not drawn.
    if (options.leaderboard)
        options.headless = true;
    std::unique_ptr<Engine::IPlatformBackend> backend = CreateBackend(options, err);
    if (!backend)
        return EXIT_STATUS_FAILURE;
    Engine::Log::SetMinimumLevel(Engine::LogLevel::Warning);
    ApplySafeAreaOption(options);
    if (options.headless)
        ApplyHeadlessScreenSize(options);
    Engine::AudioSystem::SetDeviceWanted(!options.headless);
    // Nobody sees a headless match: its ships need no meshes, particles or bars.
    Visuals::SetEnabled(!options.headless);
    Engine::ParticleSystem::SetParticlesShown(!options.headless);
    ApplyBackendOptions(options);
    Engine::Application app(std::move(backend));
    try
    {
        Preloading::BeforeSceneLoad();
    }
    catch (const std::exception& e)
    {
        err << "navalbattle: start-up failed: " << e.what() << "\n";
        return EXIT_STATUS_FAILURE;
    }
    if (!ApplyLanguageOption(options.language, err))
        return EXIT_STATUS_USAGE;
    if (const std::string problem = MatchRulesProblem(); !problem.empty())
    {
        err << "navalbattle: start-up failed: " << problem << "\n";
        return EXIT_STATUS_FAILURE;
    }
    if (options.leaderboard)
        return RunLeaderboard(app, out, err);
    const MatchResultRecorder matchResults;
    AnalyticsStartup analytics(options);

    // A window plays its matches too (--matches without --headless), drawn as they go; with
    // --screenshot it keeps the frame at --at of the road (a tow mid-fight, the winning moment).
    if (options.matches)
    {
        out << "seed: " << seed << "\n";
        ScreenshotAtGameTime* picture = nullptr;
        if (auto* window = dynamic_cast<Engine::SdlBackend*>(&app.Backend()); window && options.screenshot)
        {
            Engine::GameObject& holder = Engine::GameObject::Create("ScreenshotAtGameTime");
            Engine::KeepAcrossLoads(holder);
            picture = &holder.AddComponent<ScreenshotAtGameTime>();
            picture->window = window;
            picture->path = options.screenshot->string();
            picture->at = options.at.value_or(DEFAULT_SCREENSHOT_SECONDS);
        }
        try
        {
            const int jobs =
                options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
            HeadlessMatches(app).Play(*options.matches, seed, jobs, out);
            FinishServerTasks(app);
        }
        catch (const std::exception& e)
        {
            err << "navalbattle: " << e.what() << "\n";
            return EXIT_STATUS_FAILURE;
        }
        if (!options.screenshot)
            return EXIT_STATUS_OK;
        std::error_code error;
        if (!picture || !picture->requestedAt)
        {
            err << "navalbattle: no screenshot: the matches ended before "
                << options.at.value_or(DEFAULT_SCREENSHOT_SECONDS) << " s of game time\n";
            return EXIT_STATUS_FAILURE;
        }
        if (!std::filesystem::is_regular_file(*options.screenshot, error))
        {
            err << "navalbattle: could not write the screenshot \"" << options.screenshot->string() << "\"\n";
            return EXIT_STATUS_FAILURE;
        }
        out << fmt::format("navalbattle: screenshot after {:.1f} s saved to {}\n", *picture->requestedAt,
                           options.screenshot->string());
        return EXIT_STATUS_OK;
    }

    const std::string firstScene = options.scene.value_or(
        options.rateMe ? RateMeMode::FirstScene() : StartupSceneController::SCENE_NAME);
    const FirstScene loading = FirstScene::Open(
        firstScene, options.screenshot
                        ? std::optional<double>(options.at.value_or(DEFAULT_SCREENSHOT_SECONDS))
                        : std::nullopt);
    [[maybe_unused]] const Engine::Task<> rateMe =
        options.rateMe ? RateMeMode::Run(out) : Engine::Task<>::Completed();
    if (options.screenshot)
    {
        // At 0 s the picture is the first frame's: the scene is built before that frame draws.
        const bool firstFrame = options.at.value_or(DEFAULT_SCREENSHOT_SECONDS) <= 0.0;
        if (auto* window = dynamic_cast<Engine::SdlBackend*>(&app.Backend()); window && firstFrame)
            window->RequestScreenshot(options.screenshot->string());
        app.RunFrame();
        if (loading.Failed())
        {
            err << "navalbattle: could not open the scene \"" << firstScene << "\"\n";
            return EXIT_STATUS_FAILURE;
        }
        return firstFrame ? ReportScreenshot(options, out, err) : TakeScreenshot(app, options, out, err);
    }

    // A window's last frame says when it is on screen, before the shut-down: start-up timings
    // read that line.
    if (auto* window = dynamic_cast<Engine::SdlBackend*>(&app.Backend());
        window && options.frames.value_or(0) > 0)
        window->NotifyWhenShown(*options.frames, [&out, last = *options.frames]
                                { out << fmt::format("navalbattle: frame {} shown\n", last) << std::flush; });
    const int64_t frames = RunFrames(app, options, options.headless);
    analytics.FinishDeliveries();
    if (loading.Failed() || (!loading.IsOpen() && frames > 0))
    {
        err << "navalbattle: could not open the scene \"" << firstScene << "\"\n";
        return EXIT_STATUS_FAILURE;
    }
    out << fmt::format("navalbattle: ran {} frames, {:.2f} s of game time\n", frames,
                       Engine::Time::GameTime())
        << std::flush;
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

/*
 * Decides whether a run reports analytics and, if it does, connects consent, advertising identity,
 * trackers and match events. The constructor mostly installs hooks: the permission request and the
 * module's initialisation are stored as startup steps for InitializationBehaviour to run later.
 * The installed flag guards the other methods, so a run without analytics passes through them
 * untouched. FinishDeliveries drains what is still unsent, and the destructor takes the shared
 * hooks back out.
 */
#include "Game/Frame/AnalyticsStartup.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/DeviceInfo.h"
#include "Engine/Platform/Http.h"
#include "External/Amplitude/AmplitudeClient.h"
#include "Game/Analytics/AnalyticsTracker.h"
#include "Game/Frame/InitializationBehaviour.h"
#include "Game/Match/SimulationConfig.h"
#include "TarnModules/Analytics/AnalyticsModule.h"
#include "TarnModules/Analytics/AnalyticsModuleSettings.h"
#include "TarnModules/RateMe/RateMeTracker.h"
#include "TarnModules/UserConsent/UserConsentModule.h"

#include <chrono>
#include <thread>

namespace Game
{
namespace
{

namespace A = TarnModules::Analytics;
namespace C = TarnModules::UserConsent;

// The permission flag is read after the wait, so it reflects the state at the time the identifier
// arrives.
Engine::Task<A::AnalyticsModule::AdvertisingIdentity> ReadAdvertisingIdentity()
{
    C::AAdvertisingIdentifier& identifier = C::UserConsentModule::advertisingIdentifier();
    std::string id = co_await identifier.GetAsync();
    co_return A::AnalyticsModule::AdvertisingIdentity{std::move(id), identifier.IsTrackingAllowed()};
}

// A configuration that fails to load gives an empty list, not an error.
std::vector<std::string> MatchSceneNames()
{
    std::vector<std::string> names;
    if (const ConfigLoad<SimulationConfig> config = SimulationConfig::Load())
        for (const RandomGameScene& scene : config.value->general.randomGameScenes)
            names.push_back(scene.name);
    return names;
}

// The rate-me flow's tracker asset, as the analytics settings list it.
constexpr std::string_view RATE_ME_TRACKER = "RateMe/Tracker";

} // namespace

// Headless alone still reports; it takes headless together with matches, or the leaderboard
// option, to switch analytics off.
bool AnalyticsStartup::WantedFor(const ProgramOptions& options) noexcept
{
    return !(options.headless && options.matches) && !options.leaderboard;
}

AnalyticsStartup::AnalyticsStartup(const ProgramOptions& options)
{
    if (!WantedFor(options))
        return;
    m_installed = true;
    // Keeps what follows the last space, so "Name 1.2" gives "1.2". Without a space, rfind returns
    // npos, adding one wraps to zero and the whole text is used.
    Engine::DeviceInfo::SetApplication("Naval Battle",
                                       PROGRAM_VERSION_TEXT.substr(PROGRAM_VERSION_TEXT.rfind(' ') + 1));
    if (options.analyticsEndpoint)
        A::AnalyticsModuleSettings::OverrideAmplitudeEndpoint(*options.analyticsEndpoint);
    // The trackers the settings list, registered before the module reads them.
    (void)AnalyticsTracker::Instance();
    // The identity source and the authorisation step both take their identifier from this module,
    // so it is initialised before either is installed.
    C::UserConsentModule::Initialize();
    A::AnalyticsModule::SetAdvertisingIdentitySource(&ReadAdvertisingIdentity);
    InitializationBehaviour::Steps& steps = InitializationBehaviour::StartupSteps();
    steps.requestTrackingAuthorization = []
    { return C::UserConsentModule::advertisingIdentifier().RequestTrackingAuthorizationAsync(); };
    steps.initializeAnalytics = [] { return A::AnalyticsModule::Initialize(); };
    m_matches = std::make_unique<MatchAnalytics>(MatchSceneNames());
    // The rating answer of the rate-me request is the game's event too.
    if (auto rateMe = std::dynamic_pointer_cast<TarnModules::RateMe::RateMeTracker>(
            A::TrackerRegistry::Find(RATE_ME_TRACKER)))
        rateMe->onButtonPressed = [](int stage, std::string_view button)
        {
            // Buttons pressed at other stages of the flow are not reported here.
            if (stage == TarnModules::RateMe::RateMeTracker::REQUEST_POPUP_STAGE)
                AnalyticsTracker::Instance().TrackRateMeCLicked(button);
        };
}

// Blocks the calling thread until nothing is pending or the time is up. Zero seconds still sends
// the quit notice but skips the loop.
void AnalyticsStartup::FinishDeliveries(double seconds)
{
    A::AnalyticsModule* module = A::AnalyticsModule::Instance();
    Engine::World* world = Engine::World::TryCurrent();
    if (!m_installed || !module || !world)
        return;
    // Comes before the pending count is read, so that anything it queues is waited for too.
    module->OnApplicationQuit();
    External::Amplitude::AmplitudeClient& amplitude = External::Amplitude::AmplitudeClient::Instance();
    Engine::HttpClient& http = world->GetSystem<Engine::HttpClient>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The frames may have stopped already: move the transfers along by hand.
    while ((amplitude.PendingCount() > 0 || amplitude.RequestInFlight()) &&
           std::chrono::steady_clock::now() < deadline)
    {
        // The deadline is checked only between rounds; with 5 ms sleeps, two seconds allow at most
        // about 400 of them.
        amplitude.Poll();
        http.EarlyUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The steps and the identity source are shared and outlive this object, so they are reset, but
// only by an instance that installed them.
AnalyticsStartup::~AnalyticsStartup()
{
    if (!m_installed)
        return;
    InitializationBehaviour::StartupSteps() = {};
    A::AnalyticsModule::SetAdvertisingIdentitySource({});
}

} // namespace Game

#include "Game/Frame/Preloading.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/Resources.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Font.h"
#include "Game/Content/ConsentPopups.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Frame/InitializationBehaviour.h"
#include "Game/Frame/ObjectTrackerDebugInfo.h"
#include "Game/Presentation/DefaultAudioManager.h"
#include "Game/Presentation/IAudioManager.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Online/NetworkManager.h"
#include "GameModules/Online/OnlineTemplates.h"
#include "GameModules/Backend/DefaultServerManager.h"
#include "GameModules/Backend/MarlinServerDelegate.h"
#include "GameModules/Backend/OrbisGeoLocation.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/SessionTracker.h"
#include "GameModules/Storage/DefaultJsonStorage.h"
#include "GameModules/Storage/ElusiveIntJsonConverter.h"
#include "TarnModules/RateMe/RateMe.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Game
{
namespace
{

void InitializeTweens()
{
    Engine::Tween::Initialize();
}

void CreateEventBus()
{
    Services::Set<IEventBus>(std::make_shared<DefaultEventBus>(false));
}

// Its helper posts OnNewSessionStarted at once, so the bus must already be registered.
void CreateSessionTracker()
{
    Services::Set<SessionTracker>(std::make_shared<SessionTracker>());
}

void CreateStorage()
{
    JsonConverterList converters{std::make_shared<ElusiveIntJsonConverter>()};
    Services::Set<IStorage>(std::make_shared<DefaultJsonStorage>(std::move(converters)));
}

void CreateServerDelegate()
{
    Services::Set<IServerDelegate>(std::make_shared<MarlinServerDelegate>());
}

// Subscribes to the bus and reads the credentials through the delegate: both come first.
void CreateServerManager()
{
    Services::Set<IServerManager>(std::make_shared<DefaultServerManager>());
}

// Sends its first request at once; the answer arrives in a later frame.
void CreateGeoLocation()
{
    Services::Set<IGeoLocation>(std::make_shared<OrbisGeoLocation>());
}

// The catalogue the matches use, read once; a value that would break a match stops start-up
// here, named, instead of playing empty matches.
void CreateShipsRegistry()
{
    const MatchScenes::MatchAssets& assets = MatchScenes::DefaultAssets();
    if (!assets.shipsError.empty())
        throw std::runtime_error(assets.shipsError);
    std::vector<std::string> errors;
    if (!assets.ships->IsValid(errors))
        throw std::runtime_error(InvalidConfigMessage(ShipsConfig::RESOURCE_PATH, errors));
    Services::Set<ShipsRegistry>(std::make_shared<ShipsRegistry>(assets.ships));
}

// The holder keeps itself across scene loads; the registry only points at its component.
void CreateAudioManager()
{
    const Engine::Template holder = Engine::Templates::Load("AudioManagerHolder");
    if (!holder)
        throw std::runtime_error("the object template \"AudioManagerHolder\" is not registered");
    Engine::GameObject& instance = Engine::Instantiate(holder);
    auto* manager = instance.GetComponent<DefaultAudioManager>();
    if (!manager)
        throw std::runtime_error("\"AudioManagerHolder\" has no DefaultAudioManager");
    Services::SetUnowned<IAudioManager>(manager);
}

// Like the audio manager's; the manager connects from its Start without waiting for an answer,
// so the first frame is not held up and a missing server only means retries.
void CreateNetworkManager()
{
    const Engine::Template holder = Engine::Templates::Load("NetworkManagerHolder");
    if (!holder)
        throw std::runtime_error("the object template \"NetworkManagerHolder\" is not registered");
    Engine::GameObject& instance = Engine::Instantiate(holder);
    auto* manager = instance.GetComponent<NetworkManager>();
    if (!manager)
        throw std::runtime_error("\"NetworkManagerHolder\" has no NetworkManager");
    Services::SetUnowned<NetworkManager>(manager);
}

// Made before the first scene, so that the first start registers "Game Installed".
void InitializeRateMe()
{
    TarnModules::RateMe::RateMe::Initialize();
}

template <class T> void CreateKeptObject(const char* name)
{
    Engine::GameObject& object = Engine::GameObject::Create(name);
    object.AddComponent<T>();
    Engine::KeepAcrossLoads(object);
}

void CreateObjectTrackerDebugInfo()
{
    CreateKeptObject<ObjectTrackerDebugInfo>("ObjectTrackerDebugInfo");
}

void CreateInitializationBehaviour()
{
    CreateKeptObject<InitializationBehaviour>("InitializationBehaviour");
}

// The order is fixed: later steps rely on the services of earlier ones.
constexpr std::array STEPS{
    Preloading::Step{"Tweens", &InitializeTweens},
    Preloading::Step{"EventBus", &CreateEventBus},
    Preloading::Step{"SessionTracker", &CreateSessionTracker},
    Preloading::Step{"Storage", &CreateStorage},
    Preloading::Step{"ServerDelegate", &CreateServerDelegate},
    Preloading::Step{"ServerManager", &CreateServerManager},
    Preloading::Step{"GeoLocation", &CreateGeoLocation},
    Preloading::Step{"ShipsRegistry", &CreateShipsRegistry},
    Preloading::Step{"AudioManager", &CreateAudioManager},
    Preloading::Step{"RateMe", &InitializeRateMe},
    Preloading::Step{"NetworkManager", &CreateNetworkManager},
    Preloading::Step{"ObjectTrackerDebugInfo", &CreateObjectTrackerDebugInfo},
    Preloading::Step{"InitializationBehaviour", &CreateInitializationBehaviour},
};

} // namespace

std::span<const Preloading::Step> Preloading::Steps() noexcept
{
    return STEPS;
}

void Preloading::RegisterContent()
{
    Engine::Font::SetResourcesRoot(Engine::Resources::Root());
    RegisterAudioTemplates();
    RegisterOnlineTemplates();
    MatchScenes::RegisterContent();
    ScreenScenes::RegisterContent();
    ConsentPopups::RegisterContent();
}

void Preloading::BeforeSceneLoad()
{
    RegisterContent();
    for (const Step& step : STEPS)
    {
        try
        {
            step.run();
        }
        catch (...)
        {
            Engine::Log::Exception(std::current_exception(), "[Start-up] step " + std::string(step.name) +
                                                                 " failed; start-up ends here");
            throw;
        }
    }
}

} // namespace Game

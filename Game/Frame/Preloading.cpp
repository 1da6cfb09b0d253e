#include "Game/Frame/Preloading.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Game/Frame/InitializationBehaviour.h"
#include "Game/Frame/ObjectTrackerDebugInfo.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/SessionTracker.h"

#include <array>
#include <memory>
#include <string>

namespace Game
{
namespace
{

void CreateEventBus()
{
    Services::Set<IEventBus>(std::make_shared<DefaultEventBus>(false));
}

// Its helper posts OnNewSessionStarted at once, so the bus must already be registered.
void CreateSessionTracker()
{
    Services::Set<SessionTracker>(std::make_shared<SessionTracker>());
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

// The order is fixed. Slots of services that come with later modules, in their places:
//   1 tweening library defaults          (before the event bus)
//   4 IStorage, 5 IServerDelegate, 6 IServerManager, 7 IGeoLocation,
//   8 ShipsRegistry from "ShipsConfig", 9 IAudioManager from "AudioManagerHolder",
//   10 RateMe initialisation, 11 NetworkManager from "NetworkManagerHolder"
//                                         (between the session tracker and the debug info)
constexpr std::array STEPS{
    Preloading::Step{"EventBus", &CreateEventBus},
    Preloading::Step{"SessionTracker", &CreateSessionTracker},
    Preloading::Step{"ObjectTrackerDebugInfo", &CreateObjectTrackerDebugInfo},
    Preloading::Step{"InitializationBehaviour", &CreateInitializationBehaviour},
};

} // namespace

std::span<const Preloading::Step> Preloading::Steps() noexcept
{
    return STEPS;
}

void Preloading::BeforeSceneLoad()
{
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

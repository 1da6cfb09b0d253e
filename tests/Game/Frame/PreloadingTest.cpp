#include "Game/Frame/Preloading.h"

#include "Engine/Core/World.h"
#include "Game/Frame/InitializationBehaviour.h"
#include "Game/Frame/ObjectTrackerDebugInfo.h"
#include "Game/Presentation/IAudioManager.h"
#include "GameModules/Online/NetworkManager.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Backend/IGeoLocation.h"
#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/SessionTracker.h"
#include "GameModules/Storage/IStorage.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Game;

class PreloadingTest : public Testing::WorldTest
{
protected:
    ~PreloadingTest() override { Services::Clear(); }

    std::vector<std::string> KeptObjectNames()
    {
        std::vector<Engine::GameObject*> roots;
        World().GetRootObjects(World().KeptSceneId(), roots);
        std::vector<std::string> names;
        for (const Engine::GameObject* root : roots)
            names.push_back(root->Name());
        return names;
    }
};

TEST_F(PreloadingTest, StepsRunInTheirFixedOrder)
{
    std::vector<std::string> names;
    for (const Preloading::Step& step : Preloading::Steps())
        names.emplace_back(step.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Tweens", "EventBus", "SessionTracker", "Storage",
                                               "ServerDelegate", "ServerManager", "GeoLocation",
                                               "ShipsRegistry", "AudioManager", "NetworkManager",
                                               "ObjectTrackerDebugInfo", "InitializationBehaviour"}));
}

TEST_F(PreloadingTest, RegistersTheServicesAndLeavesTheKeptObjectsInOrder)
{
    Preloading::BeforeSceneLoad();
    ASSERT_NE(Services::Get<IEventBus>(), nullptr);
    EXPECT_EQ(Services::Get<DefaultEventBus>(), nullptr); // found only through its interface
    EXPECT_NE(Services::Get<SessionTracker>(), nullptr);
    // The session tracker found the bus already registered when it posted its first event.
    EXPECT_FALSE(m_log.Contains("no IEventBus"));
    EXPECT_NE(Services::Get<IStorage>(), nullptr);
    EXPECT_NE(Services::Get<IServerDelegate>(), nullptr);
    EXPECT_NE(Services::Get<IServerManager>(), nullptr);
    EXPECT_NE(Services::Get<IGeoLocation>(), nullptr);
    EXPECT_NE(Services::Get<ShipsRegistry>(), nullptr);
    EXPECT_NE(Services::Get<IAudioManager>(), nullptr);
    EXPECT_NE(Services::Get<NetworkManager>(), nullptr);
    EXPECT_EQ(KeptObjectNames(),
              (std::vector<std::string>{"SessionTracker", "PauseListener", "ServerRequester",
                                        "AudioManagerHolder", "NetworkManagerHolder", "ObjectTrackerDebugInfo",
                                        "InitializationBehaviour"}));
    EXPECT_NE(World().Find("ObjectTrackerDebugInfo")->GetComponent<ObjectTrackerDebugInfo>(), nullptr);
    EXPECT_NE(World().Find("InitializationBehaviour")->GetComponent<InitializationBehaviour>(), nullptr);
}

TEST_F(PreloadingTest, BusPostsOnlyToLaterSubscribersWithoutRethrowing)
{
    Preloading::BeforeSceneLoad();
    IEventBus& bus = *Services::Get<IEventBus>();
    int calls = 0;
    Subscriptions subscriptions;
    subscriptions.Subscribe<int>(bus, [](const int&) { throw std::runtime_error("handler"); });
    subscriptions.Subscribe<int>(bus, [&](const int&) { ++calls; });
    bus.Post(1);
    EXPECT_EQ(calls, 1);
}

} // namespace

/*
 * Checks the start-up sequence that registers the services and creates the objects kept across
 * scenes. One test runs the steps one at a time against a table of what each leaves behind, and
 * another runs the whole sequence through BeforeSceneLoad and looks at the end state. The last one
 * uses the registered bus to check that a throwing handler does not stop the others. The steps
 * change process-wide state, so the fixture's destructor has to undo it between tests.
 */
#include "Game/Frame/Preloading.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Tween/Tween.h"
#include "Game/Frame/InitializationBehaviour.h"
#include "Game/Frame/ObjectTrackerDebugInfo.h"
#include "Game/Presentation/IAudioManager.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Backend/IGeoLocation.h"
#include "GameModules/Backend/IServerDelegate.h"
#include "GameModules/Backend/IServerManager.h"
#include "GameModules/Frame/EventBus.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Frame/SessionTracker.h"
#include "GameModules/Online/NetworkManager.h"
#include "GameModules/Storage/IStorage.h"
#include "TarnModules/EventsManager/EventDatabase.h"
#include "TarnModules/RateMe/RateMe.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{

using namespace Game;

// Runs the start-up steps in a test world and clears the global state they leave, which would
// otherwise make a later test find services that it has not created yet.
class PreloadingTest : public Testing::WorldTest
{
protected:
    ~PreloadingTest() override
    {
        // Each test starts a new run: the rate-me module is made anew by its step.
        TarnModules::RateMe::RateMe::Shutdown();
        TarnModules::EventsManager::EventDatabase::UnloadAllInstances();
        // Saved preferences would carry over into the next test's run in the same way as a live
        // service.
        Engine::PlayerPrefs::DeleteAll();
        Services::Clear();
    }

    // Names the root objects of the kept scene in the order the world lists them, so a comparison
    // checks the order as well as the presence.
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

// Each step, run in the list's order, makes its own service or object and nothing of a later
// step exists before that step runs: the order is one in which every step finds what it needs.
TEST_F(PreloadingTest, StepsRunInTheirFixedOrder)
{
    // The condition must be false up to the moment its step runs and true right after, so a
    // condition that holds from the start is of no use here.
    struct Expected
    {
        const char* name;
        std::function<bool()> done; // what the step leaves behind
    };
    // The tween step leaves the default settings, which could already be in place. A capacity of 3
    // differs from the default, so the first condition starts out false.
    Engine::TweenSettings unusual;
    unusual.capacity = 3;
    Engine::Tween::Initialize(unusual);
    auto found = [this](const char* name) { return World().Find(name) != nullptr; };
    // The rows follow the step list one for one, so a step that is added, removed or moved needs
    // the same change here.
    const std::vector<Expected> expected{
        {"Tweens", [] { return Engine::Tween::Settings().capacity == Engine::TweenSettings{}.capacity; }},
        {"EventBus", [] { return Services::Get<IEventBus>() != nullptr; }},
        {"SessionTracker", [] { return Services::Get<SessionTracker>() != nullptr; }},
        {"Storage", [] { return Services::Get<IStorage>() != nullptr; }},
        {"ServerDelegate", [] { return Services::Get<IServerDelegate>() != nullptr; }},
        {"ServerManager", [] { return Services::Get<IServerManager>() != nullptr; }},
        {"GeoLocation", [] { return Services::Get<IGeoLocation>() != nullptr; }},
        {"ShipsRegistry", [] { return Services::Get<ShipsRegistry>() != nullptr; }},
        {"AudioManager", [] { return Services::Get<IAudioManager>() != nullptr; }},
        {"RateMe", [] { return TarnModules::RateMe::RateMe::IsInitialized(); }},
        {"NetworkManager", [] { return Services::Get<NetworkManager>() != nullptr; }},
        {"ObjectTrackerDebugInfo", [&] { return found("ObjectTrackerDebugInfo"); }},
        {"InitializationBehaviour", [&] { return found("InitializationBehaviour"); }},
    };
    const std::span<const Preloading::Step> steps = Preloading::Steps();
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(steps.size(), expected.size());
    // Called by hand because this test runs the steps itself and does not go through
    // BeforeSceneLoad.
    Preloading::RegisterContent();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        ASSERT_EQ(steps[i].name, expected[i].name) << "step " << i;
        // Starts at the current step, not the one after it, so a step's own result must be missing
        // too. With 13 steps that is 13 checks before the first, 12 before the second and 1 before
        // the last, 91 in all.
        for (size_t later = i; later < expected.size(); ++later)
            EXPECT_FALSE(expected[later].done()) << expected[later].name << " before step " << steps[i].name;
        // A step that throws is recorded under its name and the loop goes on to the remaining
        // steps.
        EXPECT_NO_THROW(steps[i].run()) << steps[i].name;
        EXPECT_TRUE(expected[i].done()) << steps[i].name;
    }
    // The log would hold this text if the session tracker had posted its first event without a
    // bus.
    EXPECT_FALSE(m_log.Contains("no IEventBus")) << "the session tracker came after the bus";
}

TEST_F(PreloadingTest, RegistersTheServicesAndLeavesTheKeptObjectsInOrder)
{
    Preloading::BeforeSceneLoad();
    ASSERT_NE(Services::Get<IEventBus>(), nullptr);
    // Lookup goes by the type used at registration, so asking for the concrete class finds nothing
    // even though the object is of that class.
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
    // Compares the complete list, so a step that starts to keep another object, or creates one
    // earlier, fails here until the list is updated. Some objects are by-products of a service,
    // such as PauseListener, which has no step of its own name.
    EXPECT_EQ(KeptObjectNames(),
              (std::vector<std::string>{"SessionTracker", "PauseListener", "ServerRequester",
                                        // the rate-me module's first save: its database's writer
                                        "AudioManagerHolder", "EventDatabaseSaver", "NetworkManagerHolder",
                                        "ObjectTrackerDebugInfo", "InitializationBehaviour"}));
    // The name alone would also match an empty object, so the component is checked as well.
    EXPECT_NE(World().Find("ObjectTrackerDebugInfo")->GetComponent<ObjectTrackerDebugInfo>(), nullptr);
    EXPECT_NE(World().Find("InitializationBehaviour")->GetComponent<InitializationBehaviour>(), nullptr);
}

TEST_F(PreloadingTest, BusPostsOnlyToLaterSubscribersWithoutRethrowing)
{
    Preloading::BeforeSceneLoad();
    IEventBus& bus = *Services::Get<IEventBus>();
    int calls = 0;
    // Declared after the counter, so it is destroyed before the variable that its second handler
    // refers to.
    Subscriptions subscriptions;
    // The throwing handler is subscribed first, so the counting one is reached only if the bus
    // goes on after a failure.
    subscriptions.Subscribe<int>(bus, [](const int&) { throw std::runtime_error("handler"); });
    subscriptions.Subscribe<int>(bus, [&](const int&) { ++calls; });
    // An exception that escaped from Post would fail the test here, and a bus that stopped at the
    // first handler would leave the counter at 0.
    bus.Post(1);
    EXPECT_EQ(calls, 1);
}

} // namespace

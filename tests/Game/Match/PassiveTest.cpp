#include "Game/Match/Passive.h"

#include "Engine/Core/World.h"
#include "Game/Match/MatchRules.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace Testing
{
namespace
{

class PassiveTest : public WorldTest
{
};

// The kept look-up answers what a fresh look-up answers after every change a match can make:
// the flag set and cleared, a Passive added to an object that had none, the first of two
// destroyed (the second one answers), the last one destroyed (no Passive: active).
TEST_F(PassiveTest, AKeptLookupAnswersAsAFreshLookupAfterEachChange)
{
    Engine::GameObject& object = World().CreateObject("Ship");
    Game::PassiveLookup lookup;
    Game::Passive* first = nullptr;
    Game::Passive* second = nullptr;
    struct Step
    {
        const char* name;
        std::function<void()> change;
        bool passive;
    };
    const Step steps[] = {
        {"no Passive yet", [] {}, false},
        {"a set Passive added", [&] { first = &object.AddComponent<Game::Passive>(true); }, true},
        {"its flag cleared", [&] { first->IsPassive = false; }, false},
        {"its flag set again", [&] { first->IsPassive = true; }, true},
        {"a second, clear one added after it", [&] { second = &object.AddComponent<Game::Passive>(false); },
         true},
        {"the first destroyed", [&] { World().DestroyImmediate(*first); }, false},
        {"the second set", [&] { second->IsPassive = true; }, true},
        {"the second destroyed at the end of the frame",
         [&]
         {
             Engine::Destroy(*second);
             RunFrames(1);
         },
         false},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(step.passive, Game::IsPassiveObject(object)) << step.name << ": the fresh look-up";
        EXPECT_EQ(step.passive, lookup.IsSet(object)) << step.name;
    }
}

} // namespace
} // namespace Testing

/*
 * Checks how damage and kills move a Health's value, its dead and manually-killed flags and its
 * two death callbacks. The fixture puts a Health on a new object and hooks a counter and a killer
 * list to the callbacks, so a test acts on the Health and then compares its state with both
 * records. A table drives the damage cases; the single tests cover manual kills, destruction on
 * death and a handler that removes itself during the call.
 */
#include "Game/Match/Health.h"

#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

class HealthTest : public Testing::SeaTest
{
protected:
    Game::Health& MakeHealth(float full = 100.0f, bool autoDestroy = false)
    {
        Engine::GameObject& object = World().CreateObject("Target");
        auto& health = object.AddComponent<Game::Health>(full, autoDestroy);
        health.onDied.Add([this] { ++died; });
        health.onDiedEx.Add([this](Game::Ship* killer) { killers.push_back(killer); });
        return health;
    }

    int died = 0;
    std::vector<Game::Ship*> killers;
};

struct DamageCase
{
    const char* name;
    float full;
    std::vector<float> hits;
    float expectedValue;
    bool expectedDead;
};

class HealthDamageTest : public HealthTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(HealthDamageTest, ClampsAtZeroAndDiesAtMostOnceAtOrBelowTheThreshold)
{
    const DamageCase& c = GetParam();
    Game::Health& health = MakeHealth(c.full);
    for (float hit : c.hits)
        health.DealDamage(hit, nullptr);
    EXPECT_NEAR(health.Value(), c.expectedValue, 1e-6f);
    EXPECT_EQ(health.IsDead(), c.expectedDead);
    // Hits that land after the killing one must not raise the callbacks again, so 50 and 50
    // against 50 still count one death.
    EXPECT_EQ(died, c.expectedDead ? 1 : 0);
    EXPECT_EQ(killers.size(), c.expectedDead ? 1u : 0u);
    EXPECT_FALSE(health.WasManuallyKilled());
}

INSTANTIATE_TEST_SUITE_P(Hits, HealthDamageTest,
                         ::testing::Values(DamageCase{"Scratch", 100, {30}, 70, false},
                                           DamageCase{"Overkill", 100, {250}, 0, true},
                                           DamageCase{"LeftAtTwoThousandths", 1, {0.998f}, 0.002f, false},
                                           DamageCase{"LeftAtHalfAThousandth", 1, {0.9995f}, 0.0005f, true},
                                           DamageCase{"TwoKillingHits", 50, {50, 50}, 0, true},
                                           DamageCase{"HitsAfterDeath", 10, {10, 5, 5}, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, StartsAtItsFullValue)
{
    Game::Health& health = MakeHealth(42.0f);
    EXPECT_FLOAT_EQ(health.Value(), 42.0f);
    EXPECT_FALSE(health.IsDead());
}

TEST_F(HealthTest, KillIsManualAndNamesTheKiller)
{
    Game::Ship& killer = SpawnShip({0, 0, 0});
    Game::Health& health = MakeHealth(80.0f);
    health.Kill(&killer);
    EXPECT_TRUE(health.IsDead());
    EXPECT_TRUE(health.WasManuallyKilled());
    EXPECT_FLOAT_EQ(health.Value(), 0.0f);
    EXPECT_EQ(died, 1);
    ASSERT_EQ(killers.size(), 1u);
    EXPECT_EQ(killers[0], &killer);
    health.Kill(nullptr);
    EXPECT_EQ(died, 1);
}

TEST_F(HealthTest, KillAfterDeathByDamageKeepsTheDeathUnmanual)
{
    Game::Health& health = MakeHealth(10.0f);
    health.DealDamage(20.0f, nullptr);
    health.Kill(nullptr);
    EXPECT_FALSE(health.WasManuallyKilled());
    EXPECT_EQ(died, 1);
}

TEST_F(HealthTest, AutoDestroyRemovesTheObjectAtTheEndOfTheFrame)
{
    Game::Health& health = MakeHealth(5.0f, true);
    // The Ref turns false once the object is destroyed; `health` dangles from then on and must not
    // be used after the frame.
    const Engine::Ref<Engine::GameObject> object(&health.GetGameObject());
    health.DealDamage(5.0f, nullptr);
    EXPECT_TRUE(object);
    RunFrames(1);
    EXPECT_FALSE(object);
}

TEST_F(HealthTest, AHandlerThatRemovesItselfIsCalledOnce)
{
    Game::Health& health = MakeHealth(5.0f);
    int calls = 0;
    // Declared before Add so that the handler can capture it by reference and read the value
    // assigned after Add returns.
    Game::Callback<>::Token token = 0;
    token = health.onDied.Add(
        [&]
        {
            ++calls;
            health.onDied.Remove(token);
        });
    health.DealDamage(5.0f, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(health.onDied.Count(), 1u); // the fixture's handler stays
}

} // namespace

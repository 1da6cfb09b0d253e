#include "Game/Match/MatchRules.h"

#include "Game/Match/SelectableShipMarker.h"
#include "tests/Game/Match/MatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Testing
{
namespace
{

class MatchRulesTest : public MatchTest
{
};

// A spawn point is blocked by a sailing ship at twice the radius or less, measured across
// the water: the boundary itself blocks, the smallest step past it does not.
TEST_F(MatchRulesTest, SpawnClearanceIsTwiceTheRadiusOrLessAcrossTheWater)
{
    BuildMatch();
    const float radius = 0.9f;
    const float limit = 2.0f * radius;
    const Engine::Vector3 at{0.0f, 0.0f, 0.0f};
    Game::Ship* sailing = Launch(Def(SKIFF), at, Game::PlayerId::Bot);
    ASSERT_NE(sailing, nullptr);
    ASSERT_EQ(sailing->GetTransform().Position(), at);
    const float past = std::nextafter(limit, 2.0f * limit);
    const float inside = std::nextafter(limit, 0.0f);
    struct Case
    {
        const char* name;
        Engine::Vector3 point;
        bool blocked;
    };
    const Case cases[] = {
        {"exactly twice the radius along x", {limit, 0.0f, 0.0f}, true},
        {"exactly twice the radius along -z", {0.0f, 0.0f, -limit}, true},
        {"just inside", {inside, 0.0f, 0.0f}, true},
        {"just past along x", {past, 0.0f, 0.0f}, false},
        {"just past along z", {0.0f, 0.0f, past}, false},
        {"height does not count", {limit, 25.0f, 0.0f}, true},
        {"on a diagonal inside", {limit * 0.7f, 0.0f, limit * 0.7f}, true},
        {"on a diagonal outside", {limit * 0.71f, 0.0f, limit * 0.71f}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.blocked, Game::IsSpawnPointBlocked(c.point, radius)) << c.name;
        EXPECT_FALSE(Game::IsSpawnPointBlocked(c.point, radius, sailing)) << c.name << ": the ignored ship";
    }
}

} // namespace
} // namespace Testing

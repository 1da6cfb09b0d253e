/*
 * Checks the player's energy in a built match: its starting amount, its refill over time up to a
 * cap, and spending that either takes the full cost or nothing.
 */
#include "Game/Match/PlayerEnergy.h"

#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

class PlayerEnergyTest : public MatchTest
{
};

TEST_F(PlayerEnergyTest, StartsAtTheInitialAmountAndRefillsUpToTheCap)
{
    auto& match = BuildMatch();
    Game::PlayerEnergy& energy = *match.playerEnergy;
    EXPECT_FLOAT_EQ(3.0f, energy.CurrentEnergy());
    EXPECT_FLOAT_EQ(10.0f, energy.MaxEnergy());

    RunFrames(50); // one second at 1 energy per second
    EXPECT_NEAR(4.0f, energy.CurrentEnergy(), 1e-3f);

    // Close enough to the cap to reach it in two long frames: 9.5 becomes 9.8, then 10.1 is held
    // at 10.
    energy.SetCurrentEnergy(9.5f);
    Backend().SetFrameSeconds(0.3); // frames are capped at 0.333 s: two of them add 0.6
    RunFrames(1);
    EXPECT_NEAR(9.8f, energy.CurrentEnergy(), 1e-4f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(10.0f, energy.CurrentEnergy());
    RunFrames(3);
    EXPECT_FLOAT_EQ(10.0f, energy.CurrentEnergy());
}

TEST_F(PlayerEnergyTest, SpendingIsAllowedUpToExactlyWhatIsThere)
{
    struct Case
    {
        float available;
        float cost;
        bool paid;
        float left;
    };
    // A refused payment leaves the amount untouched, as with 2.9 for a cost of 3, and a cost of
    // zero is paid even from nothing.
    const Case cases[] = {{3.0f, 3.0f, true, 0.0f},
                          {2.9f, 3.0f, false, 2.9f},
                          {5.5f, 2.0f, true, 3.5f},
                          {0.0f, 0.0f, true, 0.0f}};
    auto& match = BuildMatch();
    for (const Case& c : cases)
    {
        // No frame runs between setting and spending, so the refill cannot alter the amounts
        // compared.
        match.playerEnergy->SetCurrentEnergy(c.available);
        EXPECT_EQ(c.paid, match.playerEnergy->SpendEnergy(c.cost)) << c.available << " for " << c.cost;
        EXPECT_FLOAT_EQ(c.left, match.playerEnergy->CurrentEnergy());
    }
}

} // namespace
} // namespace Testing

/*
 * Checks when the bot launches a ship, which one it can afford, what it pays and where it aims.
 * The fixture stops the clock and sets the bot's timer to zero by hand, so one call to Decide is
 * one decision with no energy refill in between. Tuning is swapped in through a copied
 * configuration that makes the chance certain, which leaves energy, cost and free space as the
 * deciding factors. Tests that change the aiming weights must call Awake afterwards, since the bot
 * draws from a bag filled from them.
 */
#include "Game/Match/BotBehaviour.h"

#include "Engine/Core/Random.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Match/SimulationConfig.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

// The enemy fleet for these tests costs 3 (skiff + saw) and 2 (frigate).
class BotBehaviourTest : public MatchTest
{
protected:
    void SetUp() override
    {
        // The fleets are set before the match is built, so that the match starts with them.
        SetFleets({Def(SKIFF)}, {Def(SKIFF, {{SAW, 0}}), Def(FRIGATE)});
        BuildMatch(true);
        m_bot = m_match.bot.Get();
        Backend().SetFrameSeconds(0.0); // decisions are driven by hand, no refill meanwhile
        RunFrames(1);
    }

    // Bot config copies with changed tuning, handed to the bot.
    void SetBots(const Game::SimulationBotsConfig& bots)
    {
        // Changes a copy, because the asset's configuration is shared and a change to it would
        // reach other tests.
        auto config = std::make_shared<Game::SimulationConfig>(*Assets().simulation);
        config->bots.Set(bots);
        m_bot->simulationConfig = config;
    }
    // A tuning in which chance plays no part: launching is certain at any energy level, only the
    // third aiming decision has a weight, and there is no wait between decisions.
    static Game::SimulationBotsConfig Always()
    {
        Game::SimulationBotsConfig bots;
        bots.botEnabled = true;
        bots.spawnDecisionChances = {1.0f, 1.0f, 1.0f};
        bots.spawnWeights = {0.0f, 0.0f, 1.0f};
        bots.decisionMakingInterval = {0.0f, 0.0f};
        return bots;
    }
    // One decision now.
    void Decide()
    {
        // A timer at zero makes the bot decide in the next frame, even though that frame adds no
        // time.
        m_bot->SetTimer(0.0f);
        RunFrames(1);
    }
    // Counts ships that belong to the bot and hang below the match's ships node. Ships owned by
    // the player or placed elsewhere, as in a dock, are left out, and empty tracker entries are
    // skipped.
    int BotShipsOnTheSea()
    {
        int count = 0;
        for (Game::Ship* ship : Game::ObjectTracker::Get<Game::Ship>())
            if (ship && ship->OwnerId() == Game::PlayerId::Bot &&
                ship->GetTransform().IsChildOf(*m_match.linking->ships))
                ++count;
        return count;
    }

    Game::BotBehaviour* m_bot = nullptr;
};

TEST_F(BotBehaviourTest, TheLaunchChanceFollowsTheEnergyLevel)
{
    struct Case
    {
        float level;
        float chance;
    };
    // The limits are strict: 0.9 itself still gets 0.5 and 0.7 itself gets 0.2, so only a level
    // above the limit gets the higher chance.
    for (const Case c : {Case{0.95f, 0.8f}, Case{0.9f, 0.5f}, Case{0.71f, 0.5f}, Case{0.7f, 0.2f},
                         Case{0.3f, 0.2f}, Case{0.0f, 0.2f}})
        EXPECT_FLOAT_EQ(c.chance, m_bot->GetSpawnDecisionChance(c.level)) << c.level;
}

TEST_F(BotBehaviourTest, ADisabledBotNeverLaunches)
{
    Game::SimulationBotsConfig bots = Always();
    bots.botEnabled = false;
    SetBots(bots);
    m_match.botEnergy->SetCurrentEnergy(10.0f);
    // Fifty certain decisions with plenty of energy leave the disabled flag as the only reason for
    // not launching.
    for (int i = 0; i < 50; ++i)
        Decide();
    EXPECT_EQ(0, BotShipsOnTheSea());
    EXPECT_FLOAT_EQ(10.0f, m_match.botEnergy->CurrentEnergy());
}

TEST_F(BotBehaviourTest, TheBotLaunchesOnlyShipsCostingStrictlyLessThanItsEnergy)
{
    SetBots(Always());
    struct Case
    {
        float energy;
        int launched;
        float left;
    };
    // With 2 energy even the frigate at 2 is too dear, because the cost must be strictly less.
    // With 3 the frigate goes and 1 is left, while the other ship at 3 stays.
    for (const Case c : {Case{2.0f, 0, 2.0f}, Case{3.0f, 1, 1.0f}})
    {
        m_match.botEnergy->SetCurrentEnergy(c.energy);
        // Counts the difference, so ships launched in an earlier case do not matter.
        const int before = BotShipsOnTheSea();
        Decide();
        EXPECT_EQ(c.launched, BotShipsOnTheSea() - before) << c.energy;
        EXPECT_FLOAT_EQ(c.left, m_match.botEnergy->CurrentEnergy()) << c.energy;
    }
    Game::Ship* ship = m_bot->LastSpawnedShip();
    ASSERT_NE(nullptr, ship);
    EXPECT_EQ(Game::PlayerId::Bot, ship->OwnerId());
    EXPECT_LT(ship->GetTransform().Forward().z, -0.99f) << "heading for the local player";
    EXPECT_TRUE(m_match.enemyZone->Contains(ship->GetTransform().Position()));
}

// One launch, one payment of exactly the ship's cost, whatever the bot has to spare.
TEST_F(BotBehaviourTest, ALaunchIsPaidOnceAtTheShipsCost)
{
    // A fleet of one kind fixes which ship is launched, so the expected payment is known.
    SetFleets({Def(SKIFF)}, {Def(FRIGATE)});
    SetBots(Always());
    const float cost = static_cast<float>(Def(FRIGATE).GetEnergyCost(*Assets().ships));
    // At a cost of 2 the energies are 10, 5 and 4.5 and must leave 8, 3 and 2.5. All would pay for
    // a second ship, so a double launch or payment would show.
    for (const float energy : {10.0f, 2.0f * cost + 1.0f, 4.5f})
    {
        m_match.botEnergy->SetCurrentEnergy(energy);
        Decide();
        EXPECT_EQ(1, BotShipsOnTheSea()) << energy;
        EXPECT_FLOAT_EQ(energy - cost, m_match.botEnergy->CurrentEnergy()) << energy;
        if (Game::Ship* launched = m_bot->LastSpawnedShip()) // out of the way of the next launch
            Engine::DestroyImmediate(launched->GetGameObject());
    }
}

TEST_F(BotBehaviourTest, ASailingShipNearTheSpotMakesTheBotTryAgainNextFrame)
{
    Game::SimulationBotsConfig bots = Always();
    SetBots(bots);
    m_match.enemyZone->spawnAreaSize = {0.0f, 0.0f}; // every draw is the zone's centre
    // Placed 0.5 from the only point the bot can draw. It belongs to the player, so the count of
    // bot ships stays at 0.
    Launch(Def(SKIFF), m_match.enemyZone->GetTransform().Position() + Engine::Vector3(0.5f, 0.0f, 0.0f),
           Game::PlayerId::LocalPlayer);
    m_match.botEnergy->SetCurrentEnergy(10.0f);
    m_bot->SetTimer(0.0f);
    Backend().SetFrameSeconds(0.02);
    RunFrames(1);
    EXPECT_EQ(0, BotShipsOnTheSea());
    EXPECT_FLOAT_EQ(0.0f, m_bot->Timer()) << "decides again on the next frame";
    EXPECT_FLOAT_EQ(10.0f, m_match.botEnergy->CurrentEnergy()) << "nothing paid";
}

TEST_F(BotBehaviourTest, AimingDecisionsFollowTheirWeights)
{
    Game::SimulationBotsConfig bots = Always();
    // The weights add up to 6, so the shares are 2/6, 1/6 and 3/6, as checked at the end.
    bots.spawnWeights = {2.0f, 1.0f, 3.0f};
    SetBots(bots);
    m_bot->Awake(); // refill the bag from the new weights
    // Puts a player's ship on the sea, so that aiming at one has a target.
    Launch(Def(SKIFF), {5.0f, 0.0f, -8.0f}, Game::PlayerId::LocalPlayer);
    int counts[3] = {0, 0, 0};
    const int draws = 6000;
    // About 2000, 1000 and 3000 draws are expected. The tolerance of 0.03 is 180 draws, wide
    // enough for chance and narrow enough to tell the weights apart.
    for (int i = 0; i < draws; ++i)
    {
        const Engine::Vector3 p = m_bot->GetRandomSpawnPosition();
        ++counts[static_cast<int>(m_bot->LastDecision())];
        if (m_bot->LastDecision() == Game::BotBehaviour::Decision::ToBomb)
        {
            // Aiming at the bomb may miss it sideways by the random offset at most; the small
            // extra covers rounding.
            ASSERT_NEAR(m_match.bomb->GetTransform().Position().x, p.x, m_bot->randomPositionOffset + 1e-4f);
        }
    }
    EXPECT_NEAR(1.0 / 3.0, counts[0] / double(draws), 0.03);
    EXPECT_NEAR(1.0 / 6.0, counts[1] / double(draws), 0.03);
    EXPECT_NEAR(1.0 / 2.0, counts[2] / double(draws), 0.03);
}

TEST_F(BotBehaviourTest, AimingAtAMissingLocalShipUsesThePlainZonePoint)
{
    Game::SimulationBotsConfig bots = Always();
    // Only the second decision, aiming at a local ship, can be drawn, so each draw below has to
    // cope with the missing target.
    bots.spawnWeights = {0.0f, 1.0f, 0.0f};
    SetBots(bots);
    m_bot->Awake();
    for (const auto& ship : m_match.playerDock->Ships()) // no dock, nothing on the sea
        Engine::DestroyImmediate(ship->GetGameObject());
    // The position is random, so one draw inside the zone would prove little; fifty are tried.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(m_match.enemyZone->Contains(m_bot->GetRandomSpawnPosition()));
}

} // namespace
} // namespace Testing

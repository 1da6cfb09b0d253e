/*
 * Builds whole matches and checks what the docks do with the fleets: how slots are filled, which
 * side gets selectable ships with visible costs, and what the end of the match does to the ships
 * still docked. It also checks that a docked ship's marker follows the energy pool. Fleets must be
 * set before BuildMatch, because the docks are filled from them. A separate test without a match
 * covers the angle conversion used for rocking.
 */
#include "Game/Match/ShipDock.h"

#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Match/Health.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/RockingBoat.h"
#include "Game/Match/SelectableShipMarker.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

class ShipDockTest : public MatchTest
{
protected:
    static std::vector<Engine::Rigidbody*> Bodies(const Game::Ship& ship)
    {
        std::vector<Engine::Rigidbody*> bodies;
        // A fitting can have a body of its own, so the search covers the children and not just the
        // hull.
        ship.GetGameObject().GetComponentsInChildren(bodies, true);
        return bodies;
    }
};

TEST_F(ShipDockTest, FillsOneSlotPerDefinitionAndLeavesExtraSlotsEmpty)
{
    SetFleets({Def(SKIFF, {{SAW, 0}}), Def(FRIGATE, {{BUMPER, 2}}), Def(SKIFF)},
              {Def(SKIFF), Def(FRIGATE, {{CANNON, 0}})});
    auto& match = BuildMatch(); // 3 player ships, 2 enemy ships, 4 slots each
    struct Case
    {
        const Game::ShipDock* dock;
        size_t ships;
        bool selectable;
    };
    // Only the player's dock is selectable, and that one flag decides both the marker and the cost
    // label expected below.
    for (const Case c : {Case{match.playerDock.Get(), 3, true}, Case{match.enemyDock.Get(), 2, false}})
    {
        ASSERT_EQ(c.ships, c.dock->Ships().size());
        // With 3 ships in 4 slots, slots 0 to 2 hold one child each and slot 3 holds none.
        for (size_t i = 0; i < c.dock->dockSlots.size(); ++i)
            EXPECT_EQ(i < c.ships ? 1 : 0, c.dock->dockSlots[i]->ChildCount()) << "slot " << i;
        for (const auto& ship : c.dock->Ships())
        {
            EXPECT_EQ(c.dock->OwnerId(), ship->OwnerId());
            EXPECT_EQ(c.selectable, ship->GetComponent<Game::SelectableShipMarker>() != nullptr);
            EXPECT_TRUE(Game::IsPassiveObject(ship->GetGameObject()));
            for (const Engine::Rigidbody* body : Bodies(*ship))
                EXPECT_TRUE(body->IsKinematic())
                    << body->GetGameObject().Name() << ": docked ships hang still";
            ASSERT_NE(nullptr, ship->GetComponent<Game::RockingBoat>());
            EXPECT_TRUE(ship->GetComponent<Game::RockingBoat>()->IsRocking());
            EXPECT_EQ(c.selectable, ship->EnergyCostContainer()->IsActiveSelf())
                << "only the player sees costs";
        }
    }
    const auto* marker = match.playerDock->Ships()[0]->GetComponent<Game::SelectableShipMarker>();
    EXPECT_EQ(Def(SKIFF, {{SAW, 0}}), marker->shipDef);
    // The label shows the whole ship's cost, the skiff's 1 plus the saw's 2, after the sprite tag.
    EXPECT_EQ("<sprite=0>3", match.playerDock->Ships()[0]->EnergyCostLabel()->text);
}

TEST_F(ShipDockTest, TheLosersDockedShipsDieAndSinkWhileTheWinnersStay)
{
    SetFleets({Def(SKIFF)}, {Def(FRIGATE, {{BUMPER, 0}, {CANNON, 1}}), Def(SKIFF)});
    auto& match = BuildMatch();
    RunFrames(2);
    ASSERT_EQ(2u, Bodies(*match.enemyDock->Ships()[0]).size()) << "the hull and its bumper";
    // True means that the player won, so the enemy's dock is the one that goes down.
    match.winConditions->OnGameFinished(true);
    for (const auto& ship : match.enemyDock->Ships())
    {
        EXPECT_TRUE(ship->GetHealth()->IsDead());
        EXPECT_TRUE(ship->GetHealth()->WasManuallyKilled());
        // A kinematic body ignores forces, so the hull and the bumper must both be released for
        // the ship to sink.
        for (const Engine::Rigidbody* body : Bodies(*ship))
            EXPECT_FALSE(body->IsKinematic()) << body->GetGameObject().Name();
    }
    for (const auto& ship : match.playerDock->Ships())
        EXPECT_FALSE(ship->GetHealth()->IsDead());
    const float before = match.enemyDock->Ships()[0]->GetTransform().Position().y;
    RunFrames(150);
    // The ship must still exist after 150 frames, or its height could not be read on the next
    // line.
    ASSERT_TRUE(match.enemyDock->Ships()[0]);
    EXPECT_LT(match.enemyDock->Ships()[0]->GetTransform().Position().y, before - 0.5f) << "sinking";
}

TEST_F(ShipDockTest, AMarkerFollowsWhetherThePoolCanPay)
{
    auto& match = BuildMatch();
    auto* marker = match.playerDock->Ships()[0]->GetComponent<Game::SelectableShipMarker>(); // costs 3
    std::vector<bool> shown;
    marker->onAffordabilityShown = [&](bool affordable) { shown.push_back(affordable); };
    // Frames that take no time refill nothing, so the pool stays at exactly 2.5 and then 3.0
    // against a cost of 3.
    Backend().SetFrameSeconds(0.0);
    match.playerEnergy->SetCurrentEnergy(2.5f);
    RunFrames(1);
    EXPECT_FALSE(marker->WasEnoughEnergy());
    match.playerEnergy->SetCurrentEnergy(3.0f);
    RunFrames(1);
    EXPECT_TRUE(marker->WasEnoughEnergy());
    // One answer is expected for each of the two energy levels, in order; having exactly the cost
    // counts as enough.
    EXPECT_EQ((std::vector<bool>{false, true}), shown);
}

TEST(RockingBoatAnglesTest, EulerAnglesRoundTripInZeroTo360)
{
    struct Case
    {
        Engine::Vector3 angles;
    };
    // The angles are given in the range the conversion must return: 350 has to come back as 350
    // and not as the equal turn of -10.
    for (const Case c : {Case{{0, 0, 0}}, Case{{10, 180, 20}}, Case{{350, 90, 340}}, Case{{5, 270, 355}}})
    {
        const Engine::Vector3 back = Game::EulerDegreesOf(Engine::EulerDegrees(c.angles));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.angles[i], back[i], 1e-2f) << i;
    }
}

} // namespace
} // namespace Testing

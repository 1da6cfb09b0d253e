/*
 * Checks ships built from the hull templates: their parts and tuning, what their death sets off,
 * and how the energy cost label behaves. Ships are spawned straight onto the fixture's sea,
 * without docks or a match. The death tests go through the ship's health, and the fixture's list
 * of kills shows what was announced on the event bus. The label tests cover both places it can
 * live, under the ship or under the effects container.
 */
#include "Game/Match/Ship.h"

#include "Game/Match/InterfaceLinking.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/SeaFixture.h"

#include <gtest/gtest.h>

namespace
{

class ShipTest : public Testing::SeaTest
{
};

TEST_F(ShipTest, HullTemplatesCarryEveryPartOfAShipOnTheSea)
{
    for (const Game::ShipTemplates::HullSpec& hullSpec : Game::ShipTemplates::Hulls())
    {
        SCOPED_TRACE(hullSpec.path);
        // The hulls all spawn at the same point, which does no harm because no frame runs in this
        // test.
        Game::Ship& ship = SpawnShip({0, 0, 0}, Game::PlayerId::Bot, hullSpec.path.c_str());
        Engine::GameObject& root = ship.GetGameObject();
        EXPECT_EQ(root.Layer(), Game::GameLayers::Ship);
        ASSERT_NE(ship.SelfBody(), nullptr);
        EXPECT_FLOAT_EQ(ship.SelfBody()->Mass(), hullSpec.mass);
        EXPECT_FALSE(ship.SelfBody()->UseGravity()); // CustomGravity pulls instead
        EXPECT_NE(ship.SelfCollider(), nullptr);
        ASSERT_NE(ship.GetHealth(), nullptr);
        EXPECT_FLOAT_EQ(ship.GetHealth()->Value(), hullSpec.hitPoints);
        EXPECT_NE(root.GetComponent<Game::Passive>(), nullptr);
        EXPECT_NE(root.GetComponent<Game::FloatingObject>(), nullptr);
        EXPECT_NE(root.GetComponent<Game::CustomGravity>(), nullptr);
        EXPECT_EQ(ship.OwnerId(), Game::PlayerId::Bot);
        EXPECT_FALSE(ship.BelongsToLocalPlayer());
        // The slot counts must match before the loop uses one index for both lists.
        ASSERT_EQ(ship.AttachmentSlots().size(), hullSpec.slots.size());
        for (size_t i = 0; i < hullSpec.slots.size(); ++i)
            EXPECT_EQ(ship.AttachmentSlots()[i]->LocalPosition(), hullSpec.slots[i]);
        ASSERT_NE(ship.AttachmentsContainer(), nullptr);
        ASSERT_NE(ship.ExplosionEffect(), nullptr);
        // The explosion is part of the template but stays switched off until the ship dies.
        EXPECT_FALSE(ship.ExplosionEffect()->IsActiveSelf());
        ASSERT_NE(ship.EnergyCostContainer(), nullptr);
        EXPECT_FALSE(ship.EnergyCostContainer()->IsActiveSelf());
    }
    // The loop leaves its ships alive, one for each hull, and each brings exactly one health.
    EXPECT_EQ(Game::ObjectTracker::Count<Game::Ship>(), 3);
    EXPECT_EQ(Game::ObjectTracker::Count<Game::Health>(), 3);
}

TEST_F(ShipTest, HullsDifferInSizeSpeedHitPointsAndSlots)
{
    const auto hulls = Game::ShipTemplates::Hulls();
    ASSERT_EQ(hulls.size(), 3u);
    // Each hull is compared with the one before it, so the list must stay sorted from the smallest
    // to the largest.
    for (size_t i = 1; i < hulls.size(); ++i)
    {
        EXPECT_GT(hulls[i].size.z, hulls[i - 1].size.z);
        EXPECT_GT(hulls[i].hitPoints, hulls[i - 1].hitPoints);
        EXPECT_GT(hulls[i].slots.size(), hulls[i - 1].slots.size());
        // Top speed in the water is force / (mass x drag): bigger hulls are slower.
        EXPECT_LT(hulls[i].force / hulls[i].mass, hulls[i - 1].force / hulls[i - 1].mass);
    }
}

TEST_F(ShipTest, DeathExplodesAnnouncesTheKillerTurnsPassiveAndDrowns)
{
    Game::Ship& victim = SpawnShip({0, 0, 0}, Game::PlayerId::Bot);
    Game::Ship& killer = SpawnShip({3, 0, 0});
    RunFrames(1);
    victim.GetHealth()->DealDamage(1000.0f, &killer);
    // The second blow hits a ship that is already dead; the single kill below shows that death is
    // handled once.
    victim.GetHealth()->DealDamage(1000.0f, &killer);

    EXPECT_TRUE(victim.ExplosionEffect()->IsActiveSelf());
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_TRUE(kills[0].killed.Is(&victim));
    EXPECT_TRUE(kills[0].killer.Is(&killer));
    EXPECT_TRUE(victim.GetComponent<Game::Passive>()->IsPassive);
    EXPECT_TRUE(victim.GetComponent<Game::FloatingObject>()->IsDrowning());
    // The killer is checked too, so that the change to passive is known to touch only the victim.
    EXPECT_FALSE(killer.GetComponent<Game::Passive>()->IsPassive);
}

TEST_F(ShipTest, DeathWithoutAnEventBusStillSinksTheShip)
{
    // With no bus registered the death cannot be announced, and the sinking must not depend on
    // that.
    Game::Services::Set<Game::IEventBus>(nullptr);
    Game::Ship& ship = SpawnShip({0, 0, 0});
    // A null killer is allowed: the ship dies without anyone being credited.
    ship.GetHealth()->Kill(nullptr);
    EXPECT_TRUE(ship.GetComponent<Game::FloatingObject>()->IsDrowning());
    EXPECT_TRUE(kills.empty());
}

TEST_F(ShipTest, ADisabledShipDoesNotHandleItsHealthsDeath)
{
    Game::Ship& ship = SpawnShip({0, 0, 0});
    // Only the ship component is switched off; its health still dies, but the ship no longer
    // reacts, so it neither announces the kill nor sinks.
    ship.SetEnabled(false);
    ship.GetHealth()->Kill(nullptr);
    EXPECT_TRUE(kills.empty());
    EXPECT_FALSE(ship.GetComponent<Game::FloatingObject>()->IsDrowning());
}

TEST_F(ShipTest, EnergyCostLabelShowsTheCostWithTheSpriteTag)
{
    Game::Ship& ship = SpawnShip({0, 0, 0});
    ship.ShowEnergyCost(7, false);
    EXPECT_TRUE(ship.EnergyCostContainer()->IsActiveSelf());
    EXPECT_EQ(ship.EnergyCostLabel()->text, "<sprite=0>7");
    // Passing false keeps the label attached, so it travels with the ship.
    EXPECT_TRUE(ship.EnergyCostContainer()->GetTransform().IsChildOf(ship.GetTransform()));
    ship.HideEnergyCost();
    EXPECT_FALSE(ship.EnergyCostContainer()->IsActiveSelf());
}

TEST_F(ShipTest, DetachedLabelMovesUnderTheEffectsContainerAndDiesWithTheShip)
{
    Engine::GameObject& scene = World().CreateObject("Scene");
    Engine::GameObject& effects = World().CreateObject("Effects", &scene.GetTransform());
    // The label finds its new parent through this component, so the container must be linked
    // before the cost is shown.
    scene.AddComponent<Game::InterfaceLinking>().effects = &effects.GetTransform();

    Game::Ship& ship = SpawnShip({2, 0, 5});
    // The position is read before the label changes parents, to show that it does not jump on the
    // screen.
    const Engine::Vector3 before = ship.EnergyCostContainer()->GetTransform().Position();
    ship.ShowEnergyCost(3, true);
    // The reference does not keep the label alive; it turns false once the object is destroyed.
    const Engine::Ref<Engine::GameObject> label(ship.EnergyCostContainer());
    EXPECT_EQ(label->GetTransform().Parent(), &effects.GetTransform());
    EXPECT_EQ(label->GetTransform().Position(), before);

    // The label is no longer a child of the ship, so it would stay behind unless the ship removed
    // it. A frame runs before the check so that the destruction can take effect.
    Engine::Destroy(ship.GetGameObject());
    RunFrames(1);
    EXPECT_FALSE(label);
}

} // namespace

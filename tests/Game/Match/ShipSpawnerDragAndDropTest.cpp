/*
 * Drives the launching of docked ships with a pointer and checks the whole path: a press lifts a
 * ship into a preview, moves place it, and a release either launches it for its cost or puts it
 * back. Most tests queue pointer events and run a frame after each, so that the spawner sees them
 * one at a time; others ask the spawner or the zone directly. Energy is set by hand before each
 * gesture because it refills as time passes. The results are read from the ships on the sea, the
 * energy pool, the preview and the refusal callbacks.
 */
#include "Game/Match/ShipSpawnerDragAndDrop.h"

#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/MatchFixture.h"

namespace Testing
{
namespace
{

using Refusal = Game::ShipSpawnerDragAndDrop::Refusal;

// The player's fleet costs 3 (skiff 1 + saw 2), 2 (frigate) and 1 (skiff).
class ShipSpawnerDragAndDropTest : public MatchTest
{
protected:
    void SetUp() override
    {
        BuildMatch();
        RunFrames(1);
    }

    // The slot counts from 0 in fleet order, so slots 0, 1 and 2 cost 3, 2 and 1; at() throws for
    // a slot outside the fleet.
    Game::Ship& DockedShip(int slot) { return *m_match.playerDock->Ships().at(static_cast<size_t>(slot)); }
    // Offsets are measured from the middle of the player's zone, so the points stay right if the
    // zone is moved.
    Engine::Vector3 ZonePoint(float dx = 0.0f, float dz = 0.0f)
    {
        return m_match.playerZone->GetTransform().Position() + Engine::Vector3(dx, 0.0f, dz);
    }
    // Ships on the sea (not docked, not the preview) of a side.
    int SailingShips(int32_t side)
    {
        int count = 0;
        // The tracker knows ships wherever they are. The marker test drops the player's docked
        // ships, the preview is left out by address, and the parent test keeps only ships under
        // the match's ships container.
        for (Game::Ship* ship : Game::ObjectTracker::Get<Game::Ship>())
            if (ship && ship->OwnerId() == side && !ship->GetComponent<Game::SelectableShipMarker>() &&
                ship != m_match.spawner->Preview() && ship->GetTransform().IsChildOf(*m_match.linking->ships))
                ++count;
        return count;
    }
};

TEST_F(ShipSpawnerDragAndDropTest, LaunchingPaysTheCostAndTheEnergyMayBeSpentToZero)
{
    struct Case
    {
        float energy;
        bool launches;
    };
    // The order matters: the refused case comes first, since the ship launched by the second one
    // stays on the sea and would be counted in a later case.
    for (const Case c : {Case{2.9f, false}, Case{3.0f, true}})
    {
        m_match.playerEnergy->SetCurrentEnergy(c.energy);
        // The press point is taken while the ship is still in its slot; the pointer works in
        // screen coordinates, so world points are projected first.
        const Engine::Vector2 press = ScreenPoint(DockedShip(0).GetTransform().Position());
        Backend().SetFrameSeconds(0.0); // no refill during the gesture
        Backend().QueuePointer({0, Engine::PointerPhase::Down, press});
        RunFrames(1);
        // Affordability is decided at the press: with 2.9 against a cost of 3 no preview appears
        // at all.
        EXPECT_EQ(c.launches, m_match.spawner->Preview() != nullptr) << c.energy;
        EXPECT_EQ(c.launches, !DockedShip(0).GetGameObject().IsActiveSelf()) << "the docked ship is lifted";
        Backend().QueuePointer({0, Engine::PointerPhase::Move, ScreenPoint(ZonePoint())});
        RunFrames(1);
        // Without a preview there is no valid position either, even with the pointer over the
        // middle of the zone.
        EXPECT_EQ(c.launches, m_match.spawner->PreviewPositionIsValid());
        Backend().QueuePointer({0, Engine::PointerPhase::Up, ScreenPoint(ZonePoint())});
        RunFrames(1);
        // Time runs again from here, but no frame follows before the checks, so the pool still
        // holds the exact amount.
        Backend().SetFrameSeconds(0.02);
        EXPECT_EQ(c.launches ? 1 : 0, SailingShips(Game::PlayerId::LocalPlayer)) << c.energy;
        // The launch takes 3 from 3.0 and leaves 0, while the refused press leaves all of the 2.9.
        EXPECT_FLOAT_EQ(c.launches ? 0.0f : c.energy, m_match.playerEnergy->CurrentEnergy());
        // The docked ship is back after a launch as well, so the same slot can be used again.
        EXPECT_TRUE(DockedShip(0).GetGameObject().IsActiveSelf()) << "back in its slot";
        EXPECT_EQ(nullptr, m_match.spawner->Preview());
    }
    Game::Ship* launched = m_match.spawner->LastSpawnedShip();
    ASSERT_NE(nullptr, launched);
    EXPECT_NEAR(ZonePoint().x, launched->GetTransform().Position().x, 0.05f);
    EXPECT_NEAR(ZonePoint().z, launched->GetTransform().Position().z, 0.05f);
    // Docked ships are passive; a launched one must not be, or it would take no part in the fight.
    EXPECT_FALSE(Game::IsPassiveObject(launched->GetGameObject()));
}

TEST_F(ShipSpawnerDragAndDropTest, PreviewValidityFollowsZoneEnergyAndClearance)
{
    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    const float radius = Assets().simulation->controls.shipNoSpawnAreaRadius;
    // The bot's ship sits 3 to the right of the zone's middle and is the obstacle that the
    // clearance cases measure from.
    Launch(Def(SKIFF), ZonePoint(3.0f, 0.0f), Game::PlayerId::Bot);
    // The preview is made without a pointer and comes from slot 1, the frigate that costs 2, so
    // the row with 1.5 energy cannot pay for it.
    m_match.spawner->CreatePreview(*DockedShip(1).GetComponent<Game::SelectableShipMarker>());
    struct Case
    {
        const char* name;
        Engine::Vector3 point;
        float energy;
        bool valid;
        Refusal refusal;
    };
    // The zone's size is a flat pair, so its y is the depth along the world's z.
    const float halfDepth = m_match.playerZone->spawnAreaSize.y / 2.0f;
    // The needed clearance is twice the radius, one for each ship. With a radius of 0.5 the two
    // clearance rows would lie at 3.9 and 4.1, which is 0.9 and 1.1 from the ship at 3.
    const Case cases[] = {
        {"clear middle", ZonePoint(-2.0f, 0.0f), 10.0f, true, Refusal::None},
        {"beyond the zone's depth", ZonePoint(-2.0f, halfDepth + 0.3f), 10.0f, false, Refusal::OutsideZone},
        {"within the clearance of a sailing ship", ZonePoint(3.0f + 2.0f * radius - 0.1f, 0.0f), 10.0f, false,
         Refusal::TooClose},
        {"just past the clearance", ZonePoint(3.0f + 2.0f * radius + 0.1f, 0.0f), 10.0f, true, Refusal::None},
        {"not affordable any more", ZonePoint(-2.0f, 0.0f), 1.5f, false, Refusal::NotEnoughEnergy},
        {"off the zone and unaffordable: the zone comes first", ZonePoint(-2.0f, halfDepth + 0.3f), 1.5f,
         false, Refusal::OutsideZone},
    };
    for (const Case& c : cases)
    {
        m_match.playerEnergy->SetCurrentEnergy(c.energy);
        const auto placement = m_match.spawner->FindPreviewPosition(ScreenPoint(c.point));
        EXPECT_EQ(c.valid, placement.valid) << c.name;
        EXPECT_EQ(c.refusal, placement.refusal) << c.name;
        // The position follows the pointer even when it is refused, so the preview can still be
        // drawn there.
        EXPECT_NEAR(c.point.x, placement.position.x, 0.02f) << c.name;
    }
    // No release ends this preview, so the test removes it itself.
    m_match.spawner->DestroyPreview();
}

TEST_F(ShipSpawnerDragAndDropTest, TheZoneIncludesItsEdges)
{
    const Game::ShipSpawnerZone& zone = *m_match.playerZone;
    // The zone is centred on its transform, so the corners lie half a size away on both axes.
    const Engine::Vector2 half = zone.spawnAreaSize / 2.0f;
    EXPECT_TRUE(zone.Contains(ZonePoint(half.x, half.y)));
    EXPECT_TRUE(zone.Contains(ZonePoint(-half.x, -half.y)));
    // A thousandth past the edge is already outside, which shows that the edge is compared without
    // slack.
    EXPECT_FALSE(zone.Contains(ZonePoint(half.x + 0.001f, 0.0f)));
    EXPECT_FALSE(zone.Contains(ZonePoint(0.0f, -half.y - 0.001f)));
    // The points are random, so many are drawn to catch one that lands outside.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(zone.Contains(zone.GetRandomPoint()));
}

TEST_F(ShipSpawnerDragAndDropTest, DockedShipsOfTheLocalPlayerNeverBlockAndTheDrawnDragLaunches)
{
    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    // A point right next to a docked ship would be blocked if docked ships counted.
    EXPECT_FALSE(Game::IsSpawnPointBlocked(DockedShip(1).GetTransform().Position(), 0.5f));
    DragAndDrop(DockedShip(1).GetTransform().Position(), ZonePoint(1.0f, 0.5f));
    EXPECT_EQ(1, SailingShips(Game::PlayerId::LocalPlayer));
    // The frigate costs 2, leaving 8 of 10; the tolerance leaves room for energy refilled while
    // the drag's frames run.
    EXPECT_NEAR(8.0f, m_match.playerEnergy->CurrentEnergy(), 0.2f);
}

TEST_F(ShipSpawnerDragAndDropTest, PressingAfterTheEndDoesNothingButAStartedDragStillLaunches)
{
    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    Backend().QueuePointer(
        {0, Engine::PointerPhase::Down, ScreenPoint(DockedShip(2).GetTransform().Position())});
    RunFrames(1);
    // The ship must be lifted before the match ends, or the rest would test a refused press
    // instead.
    ASSERT_NE(nullptr, m_match.spawner->Preview());
    // The match ends between the press and the release; only the start of a drag depends on the
    // match still running.
    m_match.winConditions->OnGameFinished(true);
    Backend().QueuePointer({0, Engine::PointerPhase::Move, ScreenPoint(ZonePoint())});
    RunFrames(1);
    Backend().QueuePointer({0, Engine::PointerPhase::Up, ScreenPoint(ZonePoint())});
    RunFrames(1);
    EXPECT_EQ(1, SailingShips(Game::PlayerId::LocalPlayer));

    // The count stays at the one ship from the first drag, although the pool can still pay for
    // another skiff.
    DragAndDrop(DockedShip(2).GetTransform().Position(), ZonePoint(-3.0f, 0.0f));
    EXPECT_EQ(1, SailingShips(Game::PlayerId::LocalPlayer)) << "no drag starts once the match is over";
}

TEST_F(ShipSpawnerDragAndDropTest, ACancelledPointerPutsTheShipBackAndLaunchesNothing)
{
    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    Backend().QueuePointer(
        {0, Engine::PointerPhase::Down, ScreenPoint(DockedShip(0).GetTransform().Position())});
    RunFrames(1);
    Backend().QueuePointer({0, Engine::PointerPhase::Move, ScreenPoint(ZonePoint())});
    RunFrames(1);
    // The pointer is over a valid spot when it is cancelled, so a release here would have launched
    // the ship.
    Backend().QueuePointer({0, Engine::PointerPhase::Cancel, ScreenPoint(ZonePoint())});
    RunFrames(1);
    EXPECT_EQ(nullptr, m_match.spawner->Preview());
    EXPECT_EQ(0, SailingShips(Game::PlayerId::LocalPlayer));
    EXPECT_TRUE(DockedShip(0).GetGameObject().IsActiveSelf());
    // The ship does not snap back into its slot; its marker plays the return.
    EXPECT_TRUE(DockedShip(0).GetComponent<Game::SelectableShipMarker>()->IsAnimating());
}

} // namespace
} // namespace Testing

namespace Testing
{
namespace
{

// A press or a release that launches nothing is answered: lack of energy on the game bus, and
// every refusal to onRefused with its reason. Presses on the open sea and after the end stay
// silent: the player asked for nothing.
TEST_F(ShipSpawnerDragAndDropTest, RefusedPressesAndDropsAreAnswered)
{
    int energyMessages = 0;
    Game::Subscriptions subscriptions;
    subscriptions.Subscribe<Game::OnNotEnoughEnergy>(*m_bus, [&](const Game::OnNotEnoughEnergy&)
                                                     { ++energyMessages; });
    std::vector<Refusal> refusals;
    m_match.spawner->onRefused = [&](Refusal refusal, const Engine::Vector3&)
    { refusals.push_back(refusal); };
    Game::Ship* blocker = Launch(Def(SKIFF), ZonePoint(3.0f, 0.0f), Game::PlayerId::Bot);
    // A kinematic body is not moved by forces, so the blocker stays at offset 3 through all the
    // rows.
    blocker->SelfBody()->SetKinematic(true); // it stays where it blocks
    const float halfDepth = m_match.playerZone->spawnAreaSize.y / 2.0f;
    struct Case
    {
        const char* name;
        float energy;
        int slot;             // the docked ship pressed; -1 presses the open sea
        Engine::Vector3 drop; // where the pointer is released
        bool endTheMatchFirst;
        std::vector<Refusal> answered;
        int energyMessages;
    };
    // The rows share one match, so their order counts: the last row ends it and nothing starts it
    // again. The blocked drop at 3.3 is 0.3 from the blocker, and the launch at -3 is far to the
    // other side.
    const Case cases[] = {
        {"a ship it cannot pay for", 0.5f, 0, ZonePoint(-2.0f, 0.0f), false, {Refusal::NotEnoughEnergy}, 1},
        {"the open sea", 10.0f, -1, ZonePoint(-2.0f, 0.0f), false, {}, 0},
        {"released off the zone",
         10.0f,
         2,
         ZonePoint(-2.0f, halfDepth + 1.0f),
         false,
         {Refusal::OutsideZone},
         0},
        {"released by a sailing ship", 10.0f, 2, ZonePoint(3.3f, 0.0f), false, {Refusal::TooClose}, 0},
        {"a launch", 10.0f, 2, ZonePoint(-3.0f, 0.0f), false, {}, 0},
        {"a ship it cannot pay for, after the end", 0.5f, 0, ZonePoint(-2.0f, 0.0f), true, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each row, since the callbacks keep adding to them over the
        // whole test.
        refusals.clear();
        energyMessages = 0;
        if (c.endTheMatchFirst)
            m_match.winConditions->OnGameFinished(true);
        // The energy is set again for each row because the launch and the passing frames change
        // it. At 0.5 the ship in slot 0, which costs 3, cannot be paid for.
        m_match.playerEnergy->SetCurrentEnergy(c.energy);
        // A negative slot must not reach DockedShip, where the cast would turn it into a huge
        // index.
        const Engine::Vector3 from =
            c.slot >= 0 ? DockedShip(c.slot).GetTransform().Position() : ZonePoint(2.0f, 1.0f);
        DragAndDrop(from, c.drop);
        EXPECT_EQ(c.answered, refusals);
        EXPECT_EQ(c.energyMessages, energyMessages);
    }
}

TEST_F(ShipSpawnerDragAndDropTest, TheFingerIsToldWhileADragLasts)
{
    std::vector<bool> told;
    m_match.spawner->onShowFinger = [&](bool dragging) { told.push_back(dragging); };
    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    Backend().QueuePointer(
        {0, Engine::PointerPhase::Down, ScreenPoint(DockedShip(1).GetTransform().Position())});
    RunFrames(2);
    // back() on an empty list is undefined, so an empty record has to stop the test here.
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told.back());
    Backend().QueuePointer({0, Engine::PointerPhase::Up, ScreenPoint(ZonePoint())});
    RunFrames(1);
    EXPECT_FALSE(told.back()) << "once a frame, false again after the release";
}

} // namespace
} // namespace Testing

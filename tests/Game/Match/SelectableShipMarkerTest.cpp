// A docked ship put back after a drag rises from under the water into its slot with its
// fittings on its deck: none of them waits above the water for the hull.
#include "Game/Match/SelectableShipMarker.h"

#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Match/ShipDock.h"
#include "tests/Game/Match/MatchFixture.h"

#include <vector>

namespace Testing
{
namespace
{

class SelectableShipMarkerTest : public MatchTest
{
};

TEST_F(SelectableShipMarkerTest, ARisingShipCarriesItsFittingsUpWithIt)
{
    // A saw (no body of its own) and a bumper (a body of its own, welded when launched).
    SetFleets({Def(SKIFF, {{SAW, 0}, {BUMPER, 1}})}, {Def(SKIFF)});
    BuildMatch();
    RunFrames(1);
    Game::Ship& docked = *m_match.playerDock->Ships().at(0);
    std::vector<Game::ShipAttachment*> fittings;
    docked.GetGameObject().GetComponentsInChildren(fittings, true);
    ASSERT_EQ(2u, fittings.size());
    std::vector<Engine::Vector3> onDeck;
    for (const Game::ShipAttachment* fitting : fittings)
        onDeck.push_back(docked.GetTransform().InverseTransformPoint(fitting->GetTransform().Position()));
    const float restingHeight = docked.GetTransform().Position().y;

    m_match.playerEnergy->SetCurrentEnergy(10.0f);
    // Released far off the zone: nothing launches and the ship comes back up.
    DragAndDrop(docked.GetTransform().Position(),
                docked.GetTransform().Position() + Engine::Vector3(0.0f, 0.0f, 30.0f));
    bool sawItRise = false;
    for (int frame = 0; frame < 100; ++frame)
    {
        RunFrames(1);
        const float hull = docked.GetTransform().Position().y;
        sawItRise = sawItRise || hull < restingHeight - 1.0f;
        for (size_t i = 0; i < fittings.size(); ++i)
        {
            const Engine::Vector3 at =
                docked.GetTransform().InverseTransformPoint(fittings[i]->GetTransform().Position());
            EXPECT_NEAR(onDeck[i].y, at.y, 1e-3f) << "frame " << frame << ", fitting " << i;
            EXPECT_NEAR(onDeck[i].z, at.z, 1e-3f) << "frame " << frame << ", fitting " << i;
        }
    }
    EXPECT_TRUE(sawItRise) << "the ship rose from under the water";
}

} // namespace
} // namespace Testing

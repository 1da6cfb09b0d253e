/*
 * Checks that copying the enemy fleet into a caller's list gives the same ships as asking for a
 * new list. Two implementations run through the common interface, one with a fixed fleet and one
 * that relies on the inherited copy. The fixed fleet must also reuse the memory the list already
 * has.
 */
#include "Game/Match/ShipFleets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Game::ShipAttachmentDef;
using Game::ShipDef;

std::vector<ShipDef> Enemy()
{
    return {ShipDef(2, {{1, 0}, {3, 1}}), ShipDef(0, {}), ShipDef(1, {{4, 2}})};
}

// A fleet that only answers GetEnemyShips: CopyEnemyShips falls back to it.
class PlainFleets final : public Game::IShipFleets
{
public:
    std::vector<ShipDef> GetPlayerShips() override { return {}; }
    std::vector<ShipDef> GetEnemyShips() override { return Enemy(); }
};

void ExpectFleet(const std::vector<ShipDef>& fleet)
{
    const std::vector<ShipDef> expected = Enemy();
    // A size mismatch ends this helper here, before the loop could index past the shorter list.
    ASSERT_EQ(fleet.size(), expected.size());
    for (size_t i = 0; i < fleet.size(); ++i)
    {
        EXPECT_EQ(fleet[i].hullId, expected[i].hullId) << i;
        EXPECT_EQ(fleet[i].attachments, expected[i].attachments) << i;
    }
}

TEST(ShipFleetsTest, CopyEnemyShipsGivesTheFleetOverStaleContentsAndKeepsTheListsRoom)
{
    std::vector<std::unique_ptr<Game::IShipFleets>> cases;
    cases.push_back(std::make_unique<Game::FixedShipFleets>(std::vector<ShipDef>{}, Enemy()));
    cases.push_back(std::make_unique<PlainFleets>());
    for (const auto& fleets : cases)
    {
        // Longer and different before: nothing of it may survive.
        std::vector<ShipDef> out = {ShipDef(9, {{9, 9}, {9, 9}, {9, 9}}), ShipDef(8, {}), ShipDef(7, {}),
                                    ShipDef(6, {{6, 6}})};
        fleets->CopyEnemyShips(out);
        ExpectFleet(out);
        // The copy must also leave the source complete, so that a later call still finds the whole
        // fleet.
        EXPECT_EQ(out.size(), fleets->GetEnemyShips().size());
    }

    // Copying the same fleet again reuses the list and each definition's attachment list.
    Game::FixedShipFleets fixed({}, Enemy());
    std::vector<ShipDef> out;
    fixed.CopyEnemyShips(out);
    const ShipDef* list = out.data();
    // Both addresses are taken after the first copy has sized the lists. If the second copy
    // reallocated either one, its address could change.
    const ShipAttachmentDef* firstAttachments = out[0].attachments.data();
    fixed.CopyEnemyShips(out);
    ExpectFleet(out);
    EXPECT_EQ(out.data(), list);
    EXPECT_EQ(out[0].attachments.data(), firstAttachments);
}

} // namespace

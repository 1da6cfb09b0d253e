#include "Game/Match/Operations.h"

#include "Game/Match/ShipAttachment.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Game/Match/MatchFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using namespace Testing;

class OperationsTest : public MatchTest
{
protected:
    // (attachment id, slot id) of every attachment fitted to `ship`, in tracking order.
    static std::vector<std::pair<int32_t, int32_t>> Fitted(const Game::Ship& ship)
    {
        std::vector<std::pair<int32_t, int32_t>> fitted;
        for (Game::ShipAttachment* attachment : Game::ObjectTracker::Get<Game::ShipAttachment>())
            if (attachment && attachment->owner.Get() == &ship)
                fitted.emplace_back(attachment->attachmentId, attachment->shipSlotId);
        return fitted;
    }
};

// A damaged file may list any number of attachments on any slots: the ship carries one per
// slot of its hull, the first listed, and costs exactly what it carries.
TEST_F(OperationsTest, ShipCarriesOneAttachmentPerSlotAndCostsWhatItCarries)
{
    BuildMatch();
    Game::ShipDef def =
        Def(SKIFF, {{SAW, 0}, {CANNON, 0}, {HARPOON, 5}, {BUMPER, -1}, {BUMPER, 1}, {SAW, 1}});
    for (int32_t i = 0; i < 20000; ++i)
        def.attachments.push_back({CANNON, i % 4});
    Game::Ship* ship = Launch(def, {0.0f, 1.0f, 0.0f}, Game::PlayerId::LocalPlayer);
    ASSERT_NE(ship, nullptr);
    ASSERT_EQ(ship->AttachmentSlots().size(), 2u);
    EXPECT_EQ(Fitted(*ship), (std::vector<std::pair<int32_t, int32_t>>{{SAW, 0}, {BUMPER, 1}}));

    const Game::ShipsConfig& config = *Assets().ships;
    EXPECT_EQ(def.GetEnergyCost(config), config.hulls[SKIFF].initialEnergy +
                                             config.attachments[SAW].energyCost +
                                             config.attachments[BUMPER].energyCost);
    int shipWarnings = 0;
    for (const LogLine& line : m_log.Lines())
        shipWarnings +=
            line.level == Engine::LogLevel::Warning && line.text.starts_with("Operations:") ? 1 : 0;
    EXPECT_EQ(shipWarnings, 1) << "one line for the whole ship";
}

// The catalogue the matches use knows how many slots each hull's template has.
TEST_F(OperationsTest, CatalogueHullsKnowTheirTemplatesSlots)
{
    BuildMatch();
    const Game::ShipsConfig& config = *Assets().ships;
    for (size_t hull = 0; hull < config.hulls.size(); ++hull)
    {
        Game::Ship* ship = Launch(Def(static_cast<int>(hull)), {3.0f * static_cast<float>(hull), 1.0f, 0.0f},
                                  Game::PlayerId::Bot);
        ASSERT_NE(ship, nullptr);
        EXPECT_EQ(config.hulls[hull].slotCount, static_cast<int32_t>(ship->AttachmentSlots().size())) << hull;
    }
}

} // namespace

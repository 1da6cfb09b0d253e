/*
 * Checks how a ship definition is priced against a catalogue and how it is read from and written
 * to JSON. Catalogue() builds a small price list in memory, and tests that need slot counts or
 * extreme prices alter their own copy of it. Pricing is expected to follow the rule that
 * ForEachFitted exposes: a part counts when its id is known and its slot exists and is still free.
 */
#include "Game/Ships/ShipDef.h"

#include "Game/Ships/ShipsConfig.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

Game::ShipsConfig Catalogue()
{
    // The initial energies 1, 2, 3 and the part costs 2, 3, 5, 7 make up the expected sums below,
    // so changing one means redoing those sums.
    Game::ShipsConfig config;
    config.hulls = {{"Hull/A", 1, 4}, {"Hull/B", 2, 6}, {"Hull/C", 3, 9}};
    config.attachments = {
        {"Att/Saw", "", 2}, {"Att/Cannon", "", 3}, {"Att/Harpoon", "", 5}, {"Att/Bumper", "", 7}};
    return config;
}

struct CostCase
{
    const char* name;
    Game::ShipDef def;
    int32_t expected;
};

class ShipDefCostTest : public ::testing::TestWithParam<CostCase>
{
};

TEST_P(ShipDefCostTest, IsTheHullsInitialEnergyPlusEveryAttachmentsCost)
{
    EXPECT_EQ(GetParam().def.GetEnergyCost(Catalogue()), GetParam().expected);
}

// An id is an index into the catalogue: OneAttachment is hull 0 with part 1, so 1 + 3 = 4. The
// names become part of the gtest test names and must hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ShipDefCostTest,
    ::testing::Values(CostCase{"BareHull", {1, {}}, 2}, CostCase{"OneAttachment", {0, {{1, 0}}}, 4},
                      CostCase{"SameKindTwice", {2, {{3, 0}, {3, 1}}}, 3 + 7 + 7},
                      CostCase{"EveryKind", {2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, 3 + 2 + 3 + 5 + 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShipDefTest, IdsOutsideTheCatalogueAddNothingAndAreLogged)
{
    Testing::LogCapture log;
    // Hull 7 and parts -1 and 4 lie outside the three hulls and four parts, which gives the three
    // errors; part 1 alone adds its 3.
    const Game::ShipDef def{7, {{1, 0}, {-1, 1}, {4, 2}}};
    EXPECT_EQ(def.GetEnergyCost(Catalogue()), 3);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 3);
}

struct FittedCase
{
    const char* name;
    int32_t slotCount; // of hull 0; -1: not known
    Game::ShipDef def;
    std::vector<Game::ShipAttachmentDef> fitted;
    int32_t cost;
};

// A ship costs what its hull carries: one attachment per slot it has, the first listed.
TEST(ShipDefTest, PricesOnlyTheAttachmentsTheHullCarries)
{
    // With 2 slots, slots 2 and -1 do not exist, so 1 + 3 + 2 remains. An unknown part leaves its
    // slot free for the next one listed. With the slot count unknown, slot 63 is still accepted
    // and 64 is not, and a second part on slot 5 is left off as usual.
    const FittedCase cases[] = {
        {"all fit", 3, {0, {{0, 0}, {1, 2}}}, {{0, 0}, {1, 2}}, 1 + 2 + 3},
        {"second on a slot", 3, {0, {{0, 1}, {3, 1}}}, {{0, 1}}, 1 + 2},
        {"beyond the slots", 2, {0, {{1, 0}, {2, 2}, {3, -1}, {0, 1}}}, {{1, 0}, {0, 1}}, 1 + 3 + 2},
        {"unknown id takes no slot", 2, {0, {{9, 0}, {3, 0}}}, {{3, 0}}, 1 + 7},
        {"slots not known", -1, {0, {{0, 5}, {1, 5}, {2, 63}, {3, 64}}}, {{0, 5}, {2, 63}}, 1 + 2 + 5},
    };
    for (const FittedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::ShipsConfig config = Catalogue();
        config.hulls[0].slotCount = c.slotCount;
        std::vector<Game::ShipAttachmentDef> fitted;
        const int32_t leftOff = c.def.ForEachFitted(
            config, c.slotCount, [&](const Game::ShipAttachmentDef& a) { fitted.push_back(a); });
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_EQ(leftOff, static_cast<int32_t>(c.def.attachments.size() - c.fitted.size()));
        EXPECT_EQ(c.def.GetEnergyCost(config), c.cost);
    }
}

TEST(ShipDefTest, HugeEnergiesSaturateInsteadOfOverflowing)
{
    Game::ShipsConfig config = Catalogue();
    config.hulls[0].initialEnergy = 2'000'000'000;
    config.attachments[0].energyCost = 2'000'000'000;
    // The true sum is 6,000,000,000, beyond the 2,147,483,647 an int32_t holds; two different
    // slots make both parts count.
    const Game::ShipDef def{0, {{0, 0}, {0, 1}}};
    EXPECT_EQ(def.GetEnergyCost(config), std::numeric_limits<int32_t>::max());
}

// A damaged file may list a million attachments; only the hull's slots are looked at twice.
TEST(ShipDefTest, AMillionListedAttachmentsCostWhatTheSlotsCarry)
{
    Game::ShipsConfig config = Catalogue();
    config.hulls[2].slotCount = 5;
    Game::ShipDef def{2, {}};
    // i % 7 names slots 0 to 6, of which the hull has 0 to 4, so five parts count and the sum is 3
    // + 35 = 38.
    for (int32_t i = 0; i < 1'000'000; ++i)
        def.attachments.push_back({3, i % 7});
    EXPECT_EQ(def.GetEnergyCost(config), 3 + 5 * 7);
}

TEST(ShipDefTest, CostFollowsChangesOfTheDefinition)
{
    Game::ShipDef def{0, {}};
    const auto config = Catalogue();
    EXPECT_EQ(def.GetEnergyCost(config), 1);
    def.attachments.push_back({2, 0});
    EXPECT_EQ(def.GetEnergyCost(config), 6);
}

struct JsonCase
{
    const char* name;
    const char* text;
    Game::ShipDef expected;
};

class ShipDefJsonTest : public ::testing::TestWithParam<JsonCase>
{
};

TEST_P(ShipDefJsonTest, ReadsTheStoredShape)
{
    EXPECT_EQ(nlohmann::json::parse(GetParam().text).get<Game::ShipDef>(), GetParam().expected);
}

// Absent members take defaults: NoHullId gives hull 0 and attachment id 0, and a null list reads
// as an empty one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShipDefJsonTest,
    ::testing::Values(
        JsonCase{
            "Full",
            R"({"hullId": 2, "attachments": [{"attachmentId": 1, "slotId": 0}, {"attachmentId": 3, "slotId": 4}]})",
            {2, {{1, 0}, {3, 4}}}},
        JsonCase{"NoAttachmentsMember", R"({"hullId": 1})", {1, {}}},
        JsonCase{"NullAttachments", R"({"hullId": 1, "attachments": null})", {1, {}}},
        JsonCase{"NoHullId", R"({"attachments": [{"slotId": 2}]})", {0, {{0, 2}}}},
        JsonCase{"Empty", "{}", {0, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShipDefTest, WritesExactlyTheStoredMembers)
{
    const Game::ShipDef def{1, {{2, 0}}};
    const nlohmann::json json = def;
    EXPECT_EQ(json,
              nlohmann::json::parse(R"({"hullId": 1, "attachments": [{"attachmentId": 2, "slotId": 0}]})"));
    EXPECT_EQ(json.get<Game::ShipDef>(), def);
}

} // namespace

/*
 * Checks the ship catalogue at three points: reading it from a JSON asset, judging whether its
 * values are playable, and converting it to JSON and back. Load() gives either a catalogue or an
 * error message that names the file, while IsValid() judges a catalogue already in memory and
 * reports through a list of messages. Tests that need an asset of their own write it through
 * ScratchResources, which must stay alive until Load() has returned.
 */
#include "Game/Ships/ShipsConfig.h"

#include "Engine/Scenes/Resources.h"
#include "tests/Game/Ships/ScratchResources.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{

class ShipsConfigTest : public ::testing::Test
{
protected:
    Testing::LogCapture m_log;
};

TEST_F(ShipsConfigTest, ShippedCatalogueHasThreeDistinctHullsAndTheFourAttachmentKinds)
{
    const auto loaded = Game::ShipsConfig::Load();
    ASSERT_TRUE(loaded) << loaded.error;
    const Game::ShipsConfig& config = *loaded.value;
    EXPECT_EQ(config.shipsDeckSize, 4);
    ASSERT_EQ(config.hulls.size(), 3u);
    ASSERT_EQ(config.attachments.size(), 4u);
    // Strictly rising energies also prove the hulls distinct; equal neighbours fail.
    for (size_t i = 1; i < config.hulls.size(); ++i)
    {
        EXPECT_LT(config.hulls[i - 1].initialEnergy, config.hulls[i].initialEnergy);
        EXPECT_LT(config.hulls[i - 1].maxEnergy, config.hulls[i].maxEnergy);
    }
    // The order matters as much as the names: stored ships refer to a part by its index here, so a
    // swap would change the parts on ships already saved.
    const char* kinds[] = {"Saw", "Cannon", "HarpoonLauncher", "Bumper"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(config.attachments[i].templatePath, std::string("Ships/Attachments/") + kinds[i]);
        EXPECT_GT(config.attachments[i].energyCost, 0);
    }
}

TEST_F(ShipsConfigTest, MissingMembersKeepTheCodeDefaults)
{
    Testing::ScratchResources resources;
    // Each level leaves something out: the deck size at the top, the energies in the hull, the
    // template path in the attachment. 0.25 differs from the default of 0.1, so it shows that the
    // value was read.
    resources.Write("Partial", R"({"attachmentMinOffset": 0.25,
        "hulls": [{"templatePath": "Ships/Hulls/Skiff"}],
        "attachments": [{"energyCost": 2}]})");
    const auto loaded = Game::ShipsConfig::Load("Partial");
    ASSERT_TRUE(loaded) << loaded.error;
    const Game::ShipsConfig& config = *loaded.value;
    EXPECT_EQ(config.shipsDeckSize, 4);
    EXPECT_FLOAT_EQ(config.attachmentMinOffset, 0.25f);
    EXPECT_FLOAT_EQ(config.shipSlotCaptureOffset, 0.5f);
    ASSERT_EQ(config.hulls.size(), 1u);
    EXPECT_EQ(config.hulls[0].templatePath, "Ships/Hulls/Skiff");
    EXPECT_EQ(config.hulls[0].initialEnergy, 0);
    EXPECT_EQ(config.hulls[0].maxEnergy, 0);
    ASSERT_EQ(config.attachments.size(), 1u);
    EXPECT_EQ(config.attachments[0].templatePath, "");
    EXPECT_EQ(config.attachments[0].energyCost, 2);
}

TEST_F(ShipsConfigTest, EmptyObjectIsANewAsset)
{
    Testing::ScratchResources resources;
    // An object without members is accepted by Load(), although its empty lists would not pass
    // IsValid().
    resources.Write("Empty", "{}");
    const auto loaded = Game::ShipsConfig::Load("Empty");
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.value->shipsDeckSize, 4);
    EXPECT_FLOAT_EQ(loaded.value->attachmentMinOffset, 0.1f);
    EXPECT_TRUE(loaded.value->hulls.empty());
    EXPECT_TRUE(loaded.value->attachments.empty());
}

struct BadAsset
{
    const char* name;
    const char* text; // null: no file at all
    const char* expectedInMessage;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring a second ::testing::Test
// base next to the one from ShipsConfigTest.
class ShipsConfigFailureTest : public ShipsConfigTest, public ::testing::WithParamInterface<BadAsset>
{
};

TEST_P(ShipsConfigFailureTest, FailsWithAMessageNamingTheFile)
{
    Testing::ScratchResources resources;
    const BadAsset& bad = GetParam();
    if (bad.text)
        resources.Write(bad.name, bad.text);
    const auto loaded = Game::ShipsConfig::Load(bad.name);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(loaded.value.has_value());
    EXPECT_NE(loaded.error.find(std::string(bad.name) + ".json"), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find(bad.expectedInMessage), std::string::npos) << loaded.error;
    EXPECT_EQ(m_log.Count(Engine::LogLevel::Error), 1);
}

// The rows fail at successive stages: finding the file, parsing it, and converting it, the last
// both for a wrong member type and for a top-level array.
INSTANTIATE_TEST_SUITE_P(Assets, ShipsConfigFailureTest,
                         ::testing::Values(BadAsset{"Absent", nullptr, "missing"},
                                           BadAsset{"Garbled", "{\"hulls\": [", "not valid JSON"},
                                           BadAsset{"WrongType", "{\"shipsDeckSize\": \"four\"}",
                                                    "bad member"},
                                           BadAsset{"NotAnObject", "[1, 2]", "bad member"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InvalidCatalogueCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture.
    void (*breakIt)(Game::ShipsConfig&);
    const char* expected; // part of the message
};

// Catalogues that would start and play empty or broken matches: each is named with its value.
TEST_F(ShipsConfigTest, BrokenCataloguesAreNotValidAndSayWhy)
{
    const auto loaded = Game::ShipsConfig::Load();
    ASSERT_TRUE(loaded) << loaded.error;
    std::vector<std::string> errors;
    // The unchanged catalogue has to pass first, or a case below could fail for a reason other
    // than its own change. Passing false leaves out the check that templates are registered. gtest
    // evaluates the streamed text only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(loaded.value->IsValid(errors, false)) << errors.front();
    // NaN compares false with every number, so a range check has to be phrased to reject it, as
    // the last row demands.
    const InvalidCatalogueCase cases[] = {
        {"no hulls", [](Game::ShipsConfig& c) { c.hulls.clear(); }, "hulls is empty"},
        {"no attachments", [](Game::ShipsConfig& c) { c.attachments.clear(); }, "attachments is empty"},
        {"empty deck", [](Game::ShipsConfig& c) { c.shipsDeckSize = 0; },
         "shipsDeckSize is 0; it must be from 1 to 64"},
        {"negative deck", [](Game::ShipsConfig& c) { c.shipsDeckSize = -2; }, "shipsDeckSize is -2"},
        {"huge deck", [](Game::ShipsConfig& c) { c.shipsDeckSize = 1'000'000'000; },
         "shipsDeckSize is 1000000000"},
        {"huge cost", [](Game::ShipsConfig& c) { c.attachments[1].energyCost = 2'000'000'000; },
         "attachments[1].energyCost is 2000000000; it must be from 0 to 1000000"},
        {"negative hull cost", [](Game::ShipsConfig& c) { c.hulls[2].initialEnergy = -1; },
         "hulls[2].initialEnergy is -1"},
        {"budget below the hull", [](Game::ShipsConfig& c) { c.hulls[0].maxEnergy = 0; },
         "hulls[0].maxEnergy is 0"},
        {"offset not a number",
         [](Game::ShipsConfig& c) { c.shipSlotCaptureOffset = std::numeric_limits<float>::quiet_NaN(); },
         "shipSlotCaptureOffset is nan"},
    };
    for (const InvalidCatalogueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps the changes from adding up, which lets the test ask for
        // exactly one message.
        Game::ShipsConfig broken = *loaded.value;
        c.breakIt(broken);
        errors.clear();
        EXPECT_FALSE(broken.IsValid(errors, false));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

TEST_F(ShipsConfigTest, TemplatesNobodyRegisteredAreNamed)
{
    Game::ShipsConfig config;
    config.hulls.push_back({"Ships/Hulls/NoSuchHull", 1, 4});
    config.attachments.push_back({"Ships/Attachments/NoSuchSaw", "", 2});
    std::vector<std::string> errors;
    // The same catalogue passes without the template check and fails with it, so both messages
    // come from that check, hulls before attachments.
    EXPECT_TRUE(config.IsValid(errors, false));
    EXPECT_FALSE(config.IsValid(errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("hulls[0].templatePath is \"Ships/Hulls/NoSuchHull\""), std::string::npos);
    EXPECT_NE(errors[1].find("attachments[0].templatePath is \"Ships/Attachments/NoSuchSaw\""),
              std::string::npos);
}

// Numbers a 32-bit field can't hold are refused when read, never wrapped or converted.
TEST_F(ShipsConfigTest, NumbersBeyondTheirFieldsAreRefusedWhenRead)
{
    // 4294967300 is 2^32 + 4 and would wrap to 4, a deck size that looks fine; -2147483649 is one
    // below the lowest int32_t and would wrap to 2147483647. Likewise 2.5 would be cut to 2 and
    // true would become 1.
    const char* values[] = {"3000000000", "4294967300", "-2147483649", "1e10", "-1e300", "2.5", "true"};
    for (const char* value : values)
    {
        SCOPED_TRACE(value);
        // Made anew for each value: its destructor puts the old root back and removes Wide.json
        // before the next pass.
        Testing::ScratchResources resources;
        resources.Write("Wide",
                        std::string(R"({"hulls":[{"templatePath":"h"}],"shipsDeckSize":)") + value + "}");
        const auto loaded = Game::ShipsConfig::Load("Wide");
        EXPECT_FALSE(loaded);
        EXPECT_NE(loaded.error.find("Wide.json"), std::string::npos) << loaded.error;
    }
}

TEST_F(ShipsConfigTest, RoundTripsThroughJson)
{
    Game::ShipsConfig config;
    config.shipsDeckSize = 3;
    config.hulls.push_back({"Ships/Hulls/Frigate", 2, 6});
    config.attachments.push_back({"Ships/Attachments/Saw", "Icons/Saw", 2});
    const nlohmann::json json = config;
    EXPECT_EQ(json["hulls"][0]["templatePath"], "Ships/Hulls/Frigate");
    const auto back = json.get<Game::ShipsConfig>();
    EXPECT_EQ(back.shipsDeckSize, 3);
    EXPECT_EQ(back.hulls[0].maxEnergy, 6);
    EXPECT_EQ(back.attachments[0].ingameUiTemplate, "Icons/Saw");
}

} // namespace

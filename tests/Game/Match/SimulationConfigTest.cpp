/*
 * Checks how the simulation's tuning is loaded, validated and used to pick a scene. Loading reads
 * one JSON asset and follows its reference to a second one for the bots; members left out keep
 * their defaults, and a file that cannot be loaded gives an error instead of a value. The shipped
 * asset is tested as it is, while other loading tests write small assets of their own. Validation
 * is tested by breaking a copy of the shipped tuning in one way at a time, and scene picking with
 * lists of weights built in code.
 */
#include "Game/Match/SimulationConfig.h"

#include "Engine/Core/Random.h"
#include "tests/Game/Ships/ScratchResources.h"
#include "tests/Support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class SimulationConfigTest : public ::testing::Test
{
protected:
    Testing::LogCapture m_log;
};

TEST_F(SimulationConfigTest, ShippedAssetLoadsWithItsBotAsset)
{
    const auto loaded = Game::SimulationConfig::Load();
    // The value may be read only after a successful load, so a failure stops the test here with
    // its message.
    ASSERT_TRUE(loaded) << loaded.error;
    const Game::SimulationConfig& config = *loaded.value;
    EXPECT_FALSE(config.general.randomGameScenes.empty());
    // A match must start below the cap, or there would be nothing to refill.
    EXPECT_GT(config.general.maxEnergyAmount, config.general.initialEnergyAmount);
    EXPECT_EQ(config.bots.Path(), "SimulationBotsConfig");
    ASSERT_TRUE(config.bots);
    EXPECT_TRUE(config.bots->botEnabled);
    EXPECT_LE(config.bots->decisionMakingInterval.min, config.bots->decisionMakingInterval.max);
    // The strip: 16 across and 30 along, bodies removed 3 units past it.
    EXPECT_FLOAT_EQ(config.sea.MaxHorizontalDistance(), 11.0f);
    // Half the length plus the margin gives 30 / 2 + 3 = 18, just as 16 / 2 + 3 = 11 across.
    EXPECT_FLOAT_EQ(config.sea.MaxVerticalDistance(), 18.0f);
}

TEST_F(SimulationConfigTest, MissingMembersKeepTheCodeDefaults)
{
    // The scratch files must outlive both loads, so this object stays in scope for the whole test.
    Testing::ScratchResources resources;
    // Each section names only some of its members, so the checks below can tell written values
    // from defaults within one section: the cap becomes 12 while the starting energy stays 3.
    resources.Write("Sim", R"({"general": {"maxEnergyAmount": 12}, "visuals": {"rockingBoatXAmplitude": 4},
                               "bots": "Bots"})");
    // Giving only the interval's max shows that defaults are kept inside nested objects too: min
    // stays 0 and max becomes 2.
    resources.Write("Bots", R"({"spawnWeights": {"random": 9}, "decisionMakingInterval": {"max": 2}})");
    const auto loaded = Game::SimulationConfig::Load("Sim");
    ASSERT_TRUE(loaded) << loaded.error;
    const Game::SimulationConfig& config = *loaded.value;
    EXPECT_EQ(config.general.initialEnergyAmount, 3);
    EXPECT_EQ(config.general.maxEnergyAmount, 12);
    EXPECT_FLOAT_EQ(config.general.energyRestoredPerSecond, 1.0f);
    EXPECT_FLOAT_EQ(config.controls.shipNoSpawnAreaRadius, 0.5f);
    EXPECT_FLOAT_EQ(config.visuals.rockingBoatXAmplitude, 4.0f);
    EXPECT_FLOAT_EQ(config.visuals.rockingBoatZAmplitude, 20.0f);
    EXPECT_FLOAT_EQ(config.visuals.dockComingUpDuration, 1.5f);
    EXPECT_FLOAT_EQ(config.visuals.dockComingUpBounceHeight, 0.3f);
    ASSERT_TRUE(config.bots);
    // Bots are off unless the asset turns them on, so an asset that leaves this member out plays
    // without a bot.
    EXPECT_FALSE(config.bots->botEnabled);
    EXPECT_FLOAT_EQ(config.bots->spawnWeights.aimedAtBomb, 2.0f);
    EXPECT_FLOAT_EQ(config.bots->spawnWeights.random, 9.0f);
    EXPECT_FLOAT_EQ(config.bots->spawnDecisionChances.energyGreater90, 0.8f);
    EXPECT_FLOAT_EQ(config.bots->spawnDecisionChances.energyGreater40, 0.2f);
    EXPECT_FLOAT_EQ(config.bots->decisionMakingInterval.min, 0.0f);
    EXPECT_FLOAT_EQ(config.bots->decisionMakingInterval.max, 2.0f);
}

TEST_F(SimulationConfigTest, WithoutABotReferenceThereIsNoBotAsset)
{
    Testing::ScratchResources resources;
    resources.Write("Sim", "{}");
    const auto loaded = Game::SimulationConfig::Load("Sim");
    ASSERT_TRUE(loaded) << loaded.error;
    // Leaving out the bot reference is not a loading error; the load succeeds and the reference is
    // simply empty.
    EXPECT_FALSE(loaded.value->bots);
    EXPECT_TRUE(loaded.value->general.randomGameScenes.empty());
}

TEST_F(SimulationConfigTest, FailuresNameTheFileThatFailed)
{
    Testing::ScratchResources resources;
    resources.Write("Sim", R"({"bots": "MissingBots"})");
    const auto noBots = Game::SimulationConfig::Load("Sim");
    EXPECT_FALSE(noBots);
    // The main asset itself is readable here, so the error has to name the file it refers to and
    // not the one that was asked for.
    EXPECT_NE(noBots.error.find("MissingBots.json"), std::string::npos) << noBots.error;
    const auto noAsset = Game::SimulationConfig::Load("Nowhere");
    EXPECT_FALSE(noAsset);
    EXPECT_NE(noAsset.error.find("Nowhere.json"), std::string::npos) << noAsset.error;
}

// Builds a general section in which only the scenes are set, as picking a scene needs nothing else
// from the tuning.
Game::SimulationGeneralConfig Scenes(std::vector<Game::RandomGameScene> scenes)
{
    Game::SimulationGeneralConfig general;
    general.randomGameScenes = std::move(scenes);
    return general;
}

struct InvalidRulesCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*breakIt)(Game::SimulationConfig&);
    const char* expected; // part of the message
};

// Tunings that would start and play empty matches: each is named with its value.
TEST_F(SimulationConfigTest, BrokenTuningsAreNotValidAndSayWhy)
{
    const auto loaded = Game::SimulationConfig::Load();
    ASSERT_TRUE(loaded) << loaded.error;
    std::vector<std::string> errors;
    // The unbroken tuning must pass first, or a row could fail for a reason of its own. The
    // message is built only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(loaded.value->IsValid(errors, false)) << errors.front();
    const InvalidRulesCase cases[] = {
        {"no energy cap",
         [](Game::SimulationConfig& c)
         {
             // Both values go to 0 together: with the cap alone at 0, the starting energy would
             // lie above it and add a second error.
             c.general.maxEnergyAmount = 0;
             c.general.initialEnergyAmount = 0;
         },
         "general.maxEnergyAmount is 0; it must be from 1 to 1000"},
        {"start above the cap", [](Game::SimulationConfig& c) { c.general.initialEnergyAmount = 11; },
         "general.initialEnergyAmount is 11"},
        {"draining energy", [](Game::SimulationConfig& c) { c.general.energyRestoredPerSecond = -1.0f; },
         "general.energyRestoredPerSecond is -1"},
        {"no refill", [](Game::SimulationConfig& c) { c.general.energyRestoredPerSecond = 0.0f; },
         "general.energyRestoredPerSecond is 0"},
        {"no scenes", [](Game::SimulationConfig& c) { c.general.randomGameScenes.clear(); },
         "no scene with a weight above 0"},
        {"negative radius", [](Game::SimulationConfig& c) { c.controls.shipNoSpawnAreaRadius = -0.5f; },
         "controls.shipNoSpawnAreaRadius is -0.5"},
        {"no sea", [](Game::SimulationConfig& c) { c.sea.halfWidth = 0.0f; }, "sea.halfWidth is 0"},
        {"swing backwards", [](Game::SimulationConfig& c) { c.visuals.rockingBoatIntervalMax = 0.1f; },
         "visuals.rockingBoatIntervalMax is 0.1"},
        {"no bot asset", [](Game::SimulationConfig& c) { c.bots = {}; }, "bots is \"\""},
        {"bot chance above one",
         [](Game::SimulationConfig& c)
         {
             // The bot tuning is copied, changed and set back, so the reference keeps its path and
             // the message can still name the asset.
             Game::SimulationBotsConfig bots = *c.bots.Get();
             bots.spawnDecisionChances.energyGreater70 = 1.5f;
             c.bots.Set(bots);
         },
         "bots \"SimulationBotsConfig\" ("},
        {"bot waits backwards",
         [](Game::SimulationConfig& c)
         {
             Game::SimulationBotsConfig bots = *c.bots.Get();
             // The lower bound for max is the interval's own min, which is why the expected
             // message says from 2.
             bots.decisionMakingInterval = {2.0f, 1.0f};
             c.bots.Set(bots);
         },
         "decisionMakingInterval.max is 1; it must be from 2 to 3600"},
    };
    for (const InvalidRulesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row breaks a new copy, so the faults of earlier rows do not add up.
        Game::SimulationConfig broken = *loaded.value;
        c.breakIt(broken);
        errors.clear();
        EXPECT_FALSE(broken.IsValid(errors, false));
        // One broken value must give one message; a rule that reports the same fault twice would
        // fail here.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

TEST_F(SimulationConfigTest, ScenesAreDrawnInProportionToTheirWeights)
{
    // A fixed seed makes the draws repeat, so the result does not change from run to run.
    Engine::Random::Seed(7);
    // Only positive weights count, so the total is 1 + 3 = 4 and Storm should come up in 3 of 4
    // draws. If the -2 were added in, the total would be 2 and the shares would be wrong.
    const auto general = Scenes({{"Calm", 1}, {"Never", 0}, {"Storm", 3}, {"AlsoNever", -2}});
    int storms = 0;
    constexpr int DRAWS = 4000;
    for (int i = 0; i < DRAWS; ++i)
    {
        const auto name = general.SelectRandomGameSceneName();
        ASSERT_TRUE(name);
        ASSERT_TRUE(*name == "Calm" || *name == "Storm") << *name;
        storms += *name == "Storm" ? 1 : 0;
    }
    // Over 4000 draws the share's standard deviation is about 0.007, so 0.03 leaves more than four
    // of them on each side.
    EXPECT_NEAR(storms / static_cast<double>(DRAWS), 0.75, 0.03);
}

TEST_F(SimulationConfigTest, NoSceneWithAPositiveWeightYieldsNoName)
{
    EXPECT_FALSE(Scenes({}).SelectRandomGameSceneName());
    // Having scenes is not enough: without a weight above 0 there is nothing to draw, and the
    // result is empty just as for an empty list.
    EXPECT_FALSE(Scenes({{"Zero", 0}, {"Negative", -1}}).SelectRandomGameSceneName());
}

} // namespace

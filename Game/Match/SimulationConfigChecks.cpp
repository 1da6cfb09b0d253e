// Validation of the match tuning assets: the ranges below are far beyond any tuning a match
// is played with; a value past them is a fault of the file, and start-up stops naming it.

#include "Engine/Scenes/SceneManager.h"
#include "Game/Match/SimulationBotsConfig.h"
#include "Game/Match/SimulationConfig.h"

#include <fmt/format.h>

namespace Game
{
namespace
{

constexpr int32_t MAX_ENERGY_AMOUNT = 1000;      // also the energy panel's bar count
constexpr float MAX_ENERGY_PER_SECOND = 1000.0f; // energy regained per second
constexpr int32_t MAX_SCENE_WEIGHT = 1'000'000;
constexpr float MAX_DISTANCE = 1000.0f; // world units
constexpr float MAX_ANIMATION_SECONDS = 60.0f;
constexpr float MAX_TILT_DEGREES = 180.0f;
constexpr float MAX_BOT_WEIGHT = 1'000'000.0f;
constexpr float MAX_DECISION_SECONDS = 3600.0f;

void CheckGeneral(const SimulationGeneralConfig& general, bool checkScenes, std::vector<std::string>& errors)
{
    CheckConfigRange(errors, "general.maxEnergyAmount", general.maxEnergyAmount, 1, MAX_ENERGY_AMOUNT);
    // The upper limit follows the cap, so a start of 12 with a cap of 10 is reported. For a
    // negative cap the limit is 0, which keeps the range from turning upside down.
    CheckConfigRange(errors, "general.initialEnergyAmount", general.initialEnergyAmount, 0,
                     std::max(general.maxEnergyAmount, 0));
    const float perSecond = general.energyRestoredPerSecond;
    // Written out because 0 itself is refused here. The isfinite test catches NaN, which compares
    // false with both limits and would otherwise pass.
    if (!std::isfinite(perSecond) || perSecond <= 0.0f || perSecond > MAX_ENERGY_PER_SECOND)
        errors.push_back(
            fmt::format("general.energyRestoredPerSecond is {}; it must be above 0 and at most {}", perSecond,
                        MAX_ENERGY_PER_SECOND));
    bool anyChosen = false;
    for (size_t i = 0; i < general.randomGameScenes.size(); ++i)
    {
        const RandomGameScene& scene = general.randomGameScenes[i];
        const std::string name = fmt::format("general.randomGameScenes[{}]", i);
        CheckConfigRange(errors, name + ".weight", scene.weight, 0, MAX_SCENE_WEIGHT);
        // An entry that can't be drawn needs no valid scene name, and it doesn't count as a scene
        // to play.
        if (scene.weight <= 0)
            continue;
        // Set before the name is checked, so an unknown name gives its own message without also
        // raising the one about weights.
        anyChosen = true;
        if (checkScenes && !Engine::SceneManager::IsRegistered(scene.name))
            errors.push_back(fmt::format("{}.name is \"{}\"; no such scene", name, scene.name));
    }
    // An empty scene list ends up here too, since the loop never sets the flag.
    if (!anyChosen)
        errors.emplace_back("general.randomGameScenes has no scene with a weight above 0; a match needs one");
}

// Tests each value against fixed limits, except rockingBoatIntervalMax, whose lower limit depends
// on the minimum.
void CheckLooks(const SimulationConfig& config, std::vector<std::string>& errors)
{
    CheckConfigRange(errors, "controls.shipNoSpawnAreaRadius", config.controls.shipNoSpawnAreaRadius, 0.0f,
                     MAX_DISTANCE);
    const SimulationVisualsConfig& visuals = config.visuals;
    CheckConfigRange(errors, "visuals.dockComingUpDuration", visuals.dockComingUpDuration, 0.0f,
                     MAX_ANIMATION_SECONDS);
    CheckConfigRange(errors, "visuals.dockComingUpDepth", visuals.dockComingUpDepth, 0.0f, MAX_DISTANCE);
    CheckConfigRange(errors, "visuals.dockComingUpBounceDuration", visuals.dockComingUpBounceDuration, 0.0f,
                     MAX_ANIMATION_SECONDS);
    CheckConfigRange(errors, "visuals.dockComingUpBounceHeight", visuals.dockComingUpBounceHeight, 0.0f,
                     MAX_DISTANCE);
    CheckConfigRange(errors, "visuals.rockingBoatXAmplitude", visuals.rockingBoatXAmplitude, 0.0f,
                     MAX_TILT_DEGREES);
    CheckConfigRange(errors, "visuals.rockingBoatZAmplitude", visuals.rockingBoatZAmplitude, 0.0f,
                     MAX_TILT_DEGREES);
    CheckConfigRange(errors, "visuals.rockingBoatIntervalMin", visuals.rockingBoatIntervalMin, 0.0f,
                     MAX_ANIMATION_SECONDS);
    // The maximum may not fall below the minimum: 0.4 is reported when the minimum is 0.5. A
    // negative minimum is treated as 0 here, so it can't loosen this limit.
    CheckConfigRange(errors, "visuals.rockingBoatIntervalMax", visuals.rockingBoatIntervalMax,
                     std::max(visuals.rockingBoatIntervalMin, 0.0f), MAX_ANIMATION_SECONDS);
    const SimulationSeaConfig& sea = config.sea;
    // The half sizes start at 0.5, not 0, so the strip is at least 1 world unit wide and long; the
    // margin may be 0.
    CheckConfigRange(errors, "sea.halfWidth", sea.halfWidth, 0.5f, MAX_DISTANCE);
    CheckConfigRange(errors, "sea.halfLength", sea.halfLength, 0.5f, MAX_DISTANCE);
    CheckConfigRange(errors, "sea.removalMargin", sea.removalMargin, 0.0f, MAX_DISTANCE);
}

} // namespace

// Runs all the checks without stopping at the first fault, so one call lists everything to correct
// in both assets.
bool SimulationConfig::IsValid(std::vector<std::string>& errors, bool checkScenes) const
{
    // The caller's list may already hold messages, so success means that it has not grown: 2
    // before and 2 after gives true.
    const size_t before = errors.size();
    CheckGeneral(general, checkScenes, errors);
    CheckLooks(*this, errors);
    // The bot's own result can be dropped because its messages go into the same list and count in
    // the comparison below. The prefix tells them apart from messages about this asset.
    if (!bots)
        errors.push_back(
            fmt::format("bots is \"{}\"; it must name the bot's configuration asset", bots.Path()));
    else
        (void)bots->IsValid(
            errors, fmt::format("bots \"{}\" ({}): ", bots.Path(), Detail::ConfigFileName(bots.Path())));
    return errors.size() == before;
}

bool SimulationBotsConfig::IsValid(std::vector<std::string>& errors, std::string_view prefix) const
{
    // Gathered apart from the caller's list, so that the prefix goes only on these messages and
    // earlier ones don't affect the result.
    std::vector<std::string> own;
    const std::string weights = "spawnWeights.";
    CheckConfigRange(own, weights + "aimedAtBomb", spawnWeights.aimedAtBomb, 0.0f, MAX_BOT_WEIGHT);
    CheckConfigRange(own, weights + "aimedAtEnemyShip", spawnWeights.aimedAtEnemyShip, 0.0f, MAX_BOT_WEIGHT);
    CheckConfigRange(own, weights + "random", spawnWeights.random, 0.0f, MAX_BOT_WEIGHT);
    // The sum is tested only when each weight passed its own check; otherwise -1, 1 and 0 would
    // add up to 0 and bring a second, misleading message.
    if (own.empty() && spawnWeights.aimedAtBomb + spawnWeights.aimedAtEnemyShip + spawnWeights.random <= 0.0f)
        own.emplace_back("spawnWeights are all 0; at least one must be above 0");
    const std::string chances = "spawnDecisionChances.";
    // Each chance stands alone and they need not add up to 1: the defaults 0.8, 0.5 and 0.2 make
    // 1.5.
    CheckConfigRange(own, chances + "energyGreater90", spawnDecisionChances.energyGreater90, 0.0f, 1.0f);
    CheckConfigRange(own, chances + "energyGreater70", spawnDecisionChances.energyGreater70, 0.0f, 1.0f);
    CheckConfigRange(own, chances + "energyGreater40", spawnDecisionChances.energyGreater40, 0.0f, 1.0f);
    CheckConfigRange(own, "decisionMakingInterval.min", decisionMakingInterval.min, 0.0f,
                     MAX_DECISION_SECONDS);
    // With a minimum of 2 the range starts at 2, so a maximum of 1 is reported.
    CheckConfigRange(own, "decisionMakingInterval.max", decisionMakingInterval.max,
                     std::max(decisionMakingInterval.min, 0.0f), MAX_DECISION_SECONDS);
    // Only prefixed copies go out; `own` keeps its entries, which the return value relies on.
    for (std::string& error : own)
        errors.push_back(std::string(prefix) + error);
    return own.empty();
}

} // namespace Game

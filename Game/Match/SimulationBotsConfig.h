#pragma once
// Tuning of the computer opponent; an asset of its own, referenced by SimulationConfig.

#include "Game/Ships/ConfigAsset.h"
#include "GameModules/Frame/MinMaxValue.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Game
{

// Relative weights of the bot's aiming decisions.
struct SpawnWeights
{
    float aimedAtBomb = 2.0f;
    float aimedAtEnemyShip = 1.0f;
    float random = 3.0f;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SpawnWeights, aimedAtBomb, aimedAtEnemyShip, random)
};

// Probability (0..1) of launching a ship at a decision, by energy level.
struct SpawnDecisionChances
{
    float energyGreater90 = 0.8f;
    float energyGreater70 = 0.5f;
    float energyGreater40 = 0.2f;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SpawnDecisionChances, energyGreater90, energyGreater70,
                                                energyGreater40)
};

// MinMaxValue as an asset member {"min": .., "max": ..}; missing members keep 0 and 1.
void to_json(nlohmann::json& j, const MinMaxValue& value);
void from_json(const nlohmann::json& j, MinMaxValue& value);

struct SimulationBotsConfig
{
    bool botEnabled = false; // when false the bot never acts
    SpawnWeights spawnWeights;
    SpawnDecisionChances spawnDecisionChances;
    MinMaxValue decisionMakingInterval{0.0f, 1.0f}; // seconds between two decisions, drawn per wait

    [[nodiscard]] static ConfigLoad<SimulationBotsConfig> Load(std::string_view path);

    // Fills `errors` (each message starting with `prefix`) for values the bot can't act on;
    // true when none.
    [[nodiscard]] bool IsValid(std::vector<std::string>& errors, std::string_view prefix = {}) const;

    NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SimulationBotsConfig, botEnabled, spawnWeights,
                                                spawnDecisionChances, decisionMakingInterval)
};

} // namespace Game

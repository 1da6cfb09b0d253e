/*
 * Converts MinMaxValue to and from JSON and loads the bot's tuning asset.
 */
#include "Game/Match/SimulationBotsConfig.h"

namespace Game
{

void to_json(nlohmann::json& j, const MinMaxValue& value)
{
    j = nlohmann::json{{"min", value.min}, {"max", value.max}};
}

void from_json(const nlohmann::json& j, MinMaxValue& value)
{
    // Fallbacks come from a fresh value, not from what `value` held before, so reading {"min": 2}
    // resets max.
    const MinMaxValue defaults;
    value.min = j.value("min", defaults.min);
    value.max = j.value("max", defaults.max);
}

ConfigLoad<SimulationBotsConfig> SimulationBotsConfig::Load(std::string_view path)
{
    return LoadConfigAsset<SimulationBotsConfig>(path);
}

} // namespace Game

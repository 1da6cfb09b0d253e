/*
 * Picks a battle scene by weight and loads the tuning asset together with the bot asset it refers
 * to.
 */
#include "Game/Match/SimulationConfig.h"

#include "GameModules/Frame/WeightedRandomBag.h"

namespace Game
{

std::optional<std::string> SimulationGeneralConfig::SelectRandomGameSceneName() const
{
    WeightedRandomBag<const RandomGameScene*> bag;
    for (const RandomGameScene& scene : randomGameScenes)
        bag.Add(&scene, static_cast<float>(scene.weight));
    const RandomGameScene* picked = bag.GetRandom();
    if (!picked)
        return std::nullopt;
    return picked->name;
}

ConfigLoad<SimulationConfig> SimulationConfig::Load(std::string_view path)
{
    ConfigLoad<SimulationConfig> result = LoadConfigAsset<SimulationConfig>(path);
    // A bot asset that can't be resolved fails the whole load: dropping the value keeps callers
    // from using a half-loaded configuration.
    if (result && !result.value->bots.Resolve(result.error))
        result.value.reset();
    return result;
}

} // namespace Game

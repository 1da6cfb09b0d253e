/*
 * Reads the settings asset through the engine's resources and falls back to default values instead
 * of failing.
 */
#include "TarnModules/Localization/LocalizationSettings.h"

#include "Engine/Scenes/Resources.h"
#include "TarnModules/Localization/LocalizationLog.h"

#include <nlohmann/json.hpp>

namespace TarnModules::Localization
{

LocalizationSettings LocalizationSettings::Load()
{
    LocalizationSettings settings;
    // A missing asset gives the defaults silently; the warning below is for one that exists but
    // can't be used.
    if (!Engine::Resources::Exists(RESOURCE_PATH))
        return settings;
    const std::optional<nlohmann::json> json = Engine::Resources::LoadJson(RESOURCE_PATH);
    if (!json || !json->is_object())
    {
        LocalizationLog::Warning(std::string("\"") + RESOURCE_PATH +
                                 "\" is not a JSON object; using the defaults");
        return settings;
    }
    // An absent or non-string key leaves the default empty string, without a warning.
    if (const auto key = json->find("remoteLocalizationKey"); key != json->end() && key->is_string())
        settings.remoteLocalizationKey = key->get<std::string>();
    return settings;
}

} // namespace TarnModules::Localization

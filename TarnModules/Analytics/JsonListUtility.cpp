/*
 * Converts a list of texts to and from JSON text, falling back to an empty list when reading
 * fails.
 */
#include "TarnModules/Analytics/JsonListUtility.h"

#include "TarnModules/Analytics/AnalyticsLog.h"

#include <nlohmann/json.hpp>

namespace TarnModules::Analytics
{

std::string JsonListUtility::ToJson(const std::vector<std::string>& list, bool prettyPrint)
{
    // An indent of -1 makes nlohmann write everything on one line.
    return nlohmann::json{{"list", list}}.dump(prettyPrint ? 4 : -1);
}

std::vector<std::string> JsonListUtility::FromJson(const std::string& json)
{
    try
    {
        const nlohmann::json parsed = nlohmann::json::parse(json);
        // Valid JSON that lacks the member gives an empty list without a warning.
        if (const auto list = parsed.find("list"); list != parsed.end())
            return list->get<std::vector<std::string>>();
    }
    catch (const std::exception&)
    {
        AnalyticsLog::Warning("A stored list is damaged; starting an empty one");
    }
    return {};
}

} // namespace TarnModules::Analytics

/*
 * Keeps a user-data record as JSON text in the preferences. Save writes the record under its own
 * key; ReadStored parses the text, fills the record and asks it whether it is valid, and a false
 * result makes UserDataLoader::Load create a new one.
 */
#include "TarnModules/Analytics/AUserData.h"

#include "Engine/Platform/PlayerPrefs.h"

#include <fmt/format.h>

namespace TarnModules::Analytics
{

nlohmann::ordered_json AUserData::ToJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["preferencesKey"] = preferencesKey;
    return json;
}

void AUserData::FromJson(const nlohmann::ordered_json& json)
{
    if (auto key = json.find("preferencesKey"); key != json.end())
        preferencesKey = key->get<std::string>();
}

void AUserData::Save() const
{
    Engine::PlayerPrefs::SetString(preferencesKey, ToJson().dump());
}

bool UserDataLoader::ReadStored(const std::string& preferencesKey, AUserData& record)
{
    const std::string text = Engine::PlayerPrefs::GetString(preferencesKey);
    if (text.empty())
        return false;
    try
    {
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
        // Text such as "[]" parses but holds no fields, so it is sent down the same path as a
        // parse failure.
        if (!json.is_object())
            throw std::runtime_error("not an object");
        record.FromJson(json);
    }
    catch (const std::exception&)
    {
        AnalyticsLog::Error("Old user, but serialization failed!");
        // The record may be partly filled by now; Load drops it and starts from another.
        return false;
    }
    if (record.IsValid())
        return true;
    AnalyticsLog::Error("Old user, but data is not valid!\nuserData: " + record.LoggedText());
    return false;
}

void UserDataLoader::LogCreated(const std::string& preferencesKey, const AUserData& record)
{
    AnalyticsLog::Info(fmt::format("Creating new user ({0})\n{1}", preferencesKey, record.LoggedText()));
}

} // namespace TarnModules::Analytics

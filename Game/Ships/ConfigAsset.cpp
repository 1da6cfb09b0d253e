/*
 * Turns a resource path into parsed JSON, or into an error text that names both the asset and its
 * file. LoadConfigAsset calls ReadConfigJson first and logs whatever error comes back through
 * ReportConfigFailure.
 */
#include "Game/Ships/ConfigAsset.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

namespace Game
{
namespace Detail
{

std::string ConfigFileName(std::string_view path)
{
    const auto file = Engine::Resources::Locate(path);
    // An asset that can't be located still gets a file name for the message: "ShipsConfig" becomes
    // ShipsConfig.json under the resource root.
    return file ? file->string() : (Engine::Resources::Root() / (std::string(path) + ".json")).string();
}

std::optional<nlohmann::json> ReadConfigJson(std::string_view path, std::string& error)
{
    const std::string name(path);
    const std::string shown = ConfigFileName(path);
    const auto text = Engine::Resources::LoadText(path);
    if (!text)
    {
        error = "configuration asset \"" + name + "\" is missing or unreadable: " + shown;
        return std::nullopt;
    }
    try
    {
        return nlohmann::json::parse(*text);
    }
    catch (const std::exception& e)
    {
        error = "configuration asset \"" + name + "\" is not valid JSON (" + shown + "): " + e.what();
        return std::nullopt;
    }
}

void ReportConfigFailure(const std::string& error)
{
    Engine::Log::Error("[Config] " + error);
}

} // namespace Detail

std::string InvalidConfigMessage(std::string_view path, const std::vector<std::string>& errors)
{
    std::string message = "configuration asset \"" + std::string(path) + "\" is not valid (" +
                          Detail::ConfigFileName(path) + "): ";
    // The first entry gets no separator, so the errors "a" and "b" end the message as "a; b".
    for (size_t i = 0; i < errors.size(); ++i)
        message += (i ? "; " : "") + errors[i];
    return message;
}
} // namespace Game

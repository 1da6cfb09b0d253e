/*
 * Serves reads by turning the key into a resource path, checking the extension of the file located
 * there and loading its text; writes and erases only log and return false.
 */
#include "GameModules/Storage/TextAssetPersistentStorage.h"

#include "Engine/Core/Log.h"
#include "Engine/Scenes/Resources.h"

namespace Game
{

std::string TextAssetPersistentStorage::Get(std::string_view key, std::string_view defaultValue)
{
    const std::string path = m_pathPrefix.empty() ? std::string(key) : m_pathPrefix + "/" + std::string(key);
    const std::optional<std::filesystem::path> file = Engine::Resources::Locate(path);
    if (!file)
        return std::string();
    // The extension comes from the located file, not from the key, so key "0" can match a ".json"
    // file. The comparison is case-sensitive: ".JSON" is refused.
    const std::filesystem::path extension = file->extension();
    if (extension != ".json" && extension != ".txt")
    {
        Engine::Log::Error("Trying to read non-text assets!");
        return std::string();
    }
    return Engine::Resources::LoadText(path).value_or(std::string());
}

bool TextAssetPersistentStorage::Set(std::string_view key, std::string_view data)
{
    // Every pause asks the built-in fleets to save as well: an expected refusal, not a fault.
    Engine::Log::Info("Saving to text assets is not supported!");
    return false;
}

bool TextAssetPersistentStorage::Erase(std::string_view key)
{
    Engine::Log::Error("Erasing text assets is not supported!");
    return false;
}

} // namespace Game

#include "GameModules/Storage/FilePersistentStorage.h"

#include "Engine/Core/Log.h"
#include "Engine/Platform/DataFolder.h"
#include "Engine/Platform/Files.h"

namespace Game
{
namespace
{

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> FilePersistentStorage::PathOf(std::string_view key) const
{
    if (!IsPlainName(key) || (!m_pathPrefix.empty() && !IsPlainName(m_pathPrefix)))
    {
        Engine::Log::Error("[Storage] Refused file key '" + std::string(key) + "' of '" + m_pathPrefix +
                           "': keys name files inside their folder only");
        return std::nullopt;
    }
    return Engine::DataFolder::PersistentDataPath() / m_pathPrefix / (std::string(key) + ".json");
}

std::string FilePersistentStorage::Get(std::string_view key, std::string_view defaultValue)
{
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path || !Engine::Files::Exists(*path))
        return std::string(defaultValue);
    // An existing file that can't be read gives no text (logged by Files).
    return Engine::Files::ReadText(*path).value_or(std::string());
}

bool FilePersistentStorage::Set(std::string_view key, std::string_view data)
{
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path)
        return false;
    Engine::Log::Info("Saving file '" + path->string() + "'...");
    return Engine::Files::WriteTextAtomic(*path, data);
}

bool FilePersistentStorage::Erase(std::string_view key)
{
    const std::optional<std::filesystem::path> path = PathOf(key);
    return path && Engine::Files::Remove(*path);
}

} // namespace Game

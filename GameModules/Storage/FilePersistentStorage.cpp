/*
 * Maps each key to one JSON file and remembers which files hold text that must survive. Get, Set,
 * Erase and KeepAside first run OpenFolder, so a changed data folder resets that memory before the
 * key is looked up, and then have PathOf vet the key. Get marks a key when its file exists but
 * gives no text, and Set refuses marked keys. A later successful Get or Erase lifts the mark.
 */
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
    // A null character is refused because system calls taking C strings would end the name there
    // and reach a different file than the one checked.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> FilePersistentStorage::PathOf(std::string_view key) const
{
    // An empty prefix is allowed and puts the files directly in the data folder, whereas an empty
    // key is refused.
    if (!IsPlainName(key) || (!m_pathPrefix.empty() && !IsPlainName(m_pathPrefix)))
    {
        Engine::Log::Error("[Storage] Refused file key '" + std::string(key) + "' of '" + m_pathPrefix +
                           "': keys name files inside their folder only");
        return std::nullopt;
    }
    return Engine::DataFolder::PersistentDataPath() / m_pathPrefix / (std::string(key) + ".json");
}

void FilePersistentStorage::OpenFolder()
{
    const unsigned generation = Engine::DataFolder::Generation();
    // The optional starts empty and so equals no generation, which makes the first call do the
    // work even for generation 0.
    if (m_openedGeneration == generation)
        return;
    m_openedGeneration = generation;
    m_unreadableKeys.clear(); // they belong to the previous folder
    Engine::Files::RemoveStaleTemporaries(Engine::DataFolder::PersistentDataPath() / m_pathPrefix);
}

std::string FilePersistentStorage::Get(std::string_view key, std::string_view defaultValue)
{
    OpenFolder();
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path || !Engine::Files::Exists(*path))
        return std::string(defaultValue);
    // An existing file that can't be read gives no text (logged by Files), and is kept from
    // being replaced: what it holds is unknown, not absent.
    std::optional<std::string> text = Engine::Files::ReadText(*path);
    if (!text)
    {
        m_unreadableKeys.emplace(key);
        // Empty text is returned here instead of defaultValue, which is kept for a refused key or
        // an absent file. RecordJson::Restore treats empty text as nothing to restore.
        return std::string();
    }
    // The file is readable again, so its content is known and Set may replace it.
    m_unreadableKeys.erase(std::string(key));
    return std::move(*text);
}

bool FilePersistentStorage::Set(std::string_view key, std::string_view data)
{
    OpenFolder();
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path)
        return false;
    // Without this test, a record created fresh after a failed read would overwrite the player's
    // data at the next commit.
    if (m_unreadableKeys.contains(key))
    {
        Engine::Log::Error("[Storage] '" + path->string() +
                           "' could not be read, so it is not written over; the changes are not saved");
        return false;
    }
    Engine::Log::Info("Saving file '" + path->string() + "'...");
    return Engine::Files::WriteTextAtomic(*path, data);
}

bool FilePersistentStorage::Erase(std::string_view key)
{
    OpenFolder();
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path || !Engine::Files::Remove(*path))
        return false;
    // Cleared only after the removal succeeded: a file still in place keeps its protection.
    m_unreadableKeys.erase(std::string(key));
    return true;
}

bool FilePersistentStorage::KeepAside(std::string_view key)
{
    OpenFolder();
    const std::optional<std::filesystem::path> path = PathOf(key);
    if (!path || !Engine::Files::Exists(*path))
        return false;
    // The move frees the original name, so the next Set creates a new file instead of replacing
    // the old text.
    if (const auto aside = Engine::Files::MoveAside(*path, "unreadable"))
    {
        Engine::Log::Warning("[Storage] '" + path->string() + "' can't be read; kept as '" + aside->string() +
                             "'");
        return true;
    }
    // It stays in place, so it must not be replaced either.
    m_unreadableKeys.emplace(key);
    return false;
}

} // namespace Game
